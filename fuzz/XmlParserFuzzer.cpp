// The common library's XML parser. Any text either parses into an element or is refused with
// the "Invalid XML" error; an element written out parses again into the same text, so what
// the component sends on is what it understood.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/VokError.h"
#include "common/XmlObject.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    XmlObject element;
    try {
        element = XmlObject(text);
    } catch (const VokError& error) {
        FuzzCheck(std::string(error.what()) == "Invalid XML", "a refusal is Invalid XML", error.what());
        return 0;
    }
    FuzzCheck(!element.GetTag().empty(), "a parsed element has a tag", text);
    FuzzCheck(element.FindFirstMatch(element.GetTag(), "") == &element, "the root matches its own tag", text);
    std::string written = element.GetXmlString();
    std::string again;
    try {
        again = XmlObject(written).GetXmlString();
    } catch (const VokError& error) {
        FuzzFailure("what the parser gave is written as XML (" + error.GetText2() + ")", text + "\n=> " + written);
    }
    FuzzCheck(again == written, "writing and reading an element gives the same text", written + "\n=> " + again);
    return 0;
}
