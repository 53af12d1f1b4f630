#include "host/EventCallback.h"

#include "common/StringUtils.h"
#include "test/ForeignException.h"

std::atomic<EventCallback::Receiver*> EventCallback::current{nullptr};

EventCallback::EventCallback(Receiver& receiver) { current = &receiver; }

EventCallback::~EventCallback() { current = nullptr; }

char* EventCallback::Function(const char* xml) {
    try {
        Receiver* receiver = current;
        std::string reply = receiver && xml ? receiver->Receive(xml) : emptyReply;
        // stringdup allocates with new[], as the component's delete[] requires.
        return stringdup(reply);
    } catch (...) {
        if (IsForeignException()) throw;  // a prompt thread being stopped must finish unwinding
        // A null reply reads as an empty answer; an exception here would cross the C boundary.
        return nullptr;
    }
}
