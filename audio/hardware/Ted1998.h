#pragma once

// Access to the audio test fixture's relay registers (0x1292 and 0x1293): directly at those
// I/O ports, or indirectly through the secondary ATA channel's ports once the fixture has
// answered the identification handshake. Held by value in each measurement test.
class Ted1998 {
public:
    Ted1998();
    virtual ~Ted1998();

    // Runs the handshake; the first check that fails switches to direct access for the
    // object's whole life. Never switches back to indirect access.
    virtual void IdentifyTed1998();
    // Writes a fixture register. In indirect mode a number other than the two registers
    // writes nothing.
    virtual void TedOutport(unsigned int port, unsigned char value);
    // Reads a fixture register. In indirect mode a number other than the two registers
    // reads 0 without touching a port.
    virtual unsigned char TedInport(unsigned int port);

    bool IsIndirect() const { return indirectAccess; }

private:
    bool indirectAccess;
};
