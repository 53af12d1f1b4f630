/*
 * Runs the browser without a display on a local page, to save a picture of it or print its
 * document, and reads the size of a PNG file from its header. Both browser calls go through one
 * helper that adds the common switches and a time limit, and hand back the HostRun for the caller
 * to judge.
 */
#include "tests/host/HeadlessBrowser.h"

#include <fstream>
#include <iterator>
#include <unistd.h>

#include "simulator/machine/TempDirectory.h"

namespace headlessbrowser {
namespace {

// The profile directory stays in scope until RunHost has returned, so each run has its own for as
// long as the browser needs it.
HostRun RunBrowser(std::vector<std::string> arguments) {
    TempDirectory profile;
    HostInvocation invocation;
    invocation.program = program;
    invocation.arguments = {"--headless",
                            "--disable-gpu",
                            "--disable-quic",
                            "--no-first-run",
                            "--disable-background-networking",
                            "--disable-component-update",
                            "--disable-sync",
                            "--user-data-dir=" + profile.Path()};
    // Its sandbox refuses to start for root.
    if (geteuid() == 0) invocation.arguments.push_back("--no-sandbox");
    invocation.arguments.insert(invocation.arguments.end(), arguments.begin(), arguments.end());
    // The bench's preload library is for the host's fake devices, not for a browser.
    invocation.unset = {"LD_PRELOAD"};
    invocation.limit = std::chrono::milliseconds(60000);
    return RunHost(invocation);
}

// The caller makes sure four bytes exist from `at`. The bytes 00 00 05 00 give 1280; the cast
// keeps a byte above 127 from being extended with its sign.
unsigned BigEndian(const std::string& bytes, std::size_t at) {
    unsigned value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

}  // namespace

HostRun Screenshot(const std::string& page, const std::string& png, int width, int height) {
    return RunBrowser({"--window-size=" + std::to_string(width) + "," + std::to_string(height), "--screenshot=" + png,
                       "file://" + page});
}

HostRun DumpDom(const std::string& page) { return RunBrowser({"--dump-dom", "file://" + page}); }

std::pair<int, int> PngSize(const std::string& png) {
    std::ifstream file(png, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(file), {});
    const std::string signature = "\x89PNG\r\n\x1a\n";
    // The 8-byte signature is followed by a 4-byte length, the name IHDR at 12, the width at 16
    // and the height at 20, hence at least 24 bytes. A file that cannot be opened reads as empty
    // and fails here as well.
    if (bytes.size() < 24 || bytes.compare(0, 8, signature) != 0 || bytes.compare(12, 4, "IHDR") != 0) return {0, 0};
    return {static_cast<int>(BigEndian(bytes, 16)), static_cast<int>(BigEndian(bytes, 20))};
}

}  // namespace headlessbrowser
