/*
 * Walks a listing from devices down to tests and parameters and writes indented lines as it goes.
 * Attribute values pass through Attribute, which makes them fit for a terminal and turns a missing
 * one into empty text, so the helpers test for empty rather than for absent. In a brief listing
 * the device facts and all below the test line are skipped.
 */
#include "host/ListingPrinter.h"

#include <optional>

#include <iomanip>
#include <sstream>
#include <vector>

#include "common/xmldef.h"
#include "host/TerminalText.h"
#include "host/UnsentParameters.h"
#include "host/report/ComponentReply.h"

namespace {

// The catalog flags worth telling, in the order the component writes them.
const char* const testFlags[] = {xmldef::interactive, xmldef::requiresMedia, xmldef::requiresEquipment,
                                 xmldef::quick,       xmldef::complete,      xmldef::requiresWindow,
                                 xmldef::localOnly,   xmldef::singleThread,  xmldef::destructive,
                                 xmldef::romTest,     xmldef::fieldtest,     xmldef::runMeNow};

// Every text of a listing comes from the component (a driver name, a caption from a saved file).
std::string Attribute(const XmlObject& element, const char* name) {
    return TerminalText(element.GetAttributeValue(name, ""));
}

// A flag counts only when its value is exactly "1"; absent or with any other value it is left out,
// and a test with no flags shows "none".
std::string FlagList(const XmlObject& test) {
    std::string flags;
    for (const char* flag : testFlags)
        if (Attribute(test, flag) == "1") flags += (flags.empty() ? "" : " ") + std::string(flag);
    return flags.empty() ? "none" : flags;
}

// Items a, with the caption First, and b, with none, give "a (First), b".
std::string OptionList(const XmlObject& parameter) {
    std::string options;
    for (const XmlObject& item : parameter.FindObjects(xmldef::textItem)) {
        std::string caption = Attribute(item, xmldef::caption);
        options += (options.empty() ? "" : ", ") + Attribute(item, xmldef::name);
        if (!caption.empty()) options += " (" + caption + ")";
    }
    return options;
}

// What values a parameter takes, as far as its element says.
std::string ValueRange(const XmlObject& parameter) {
    std::string type = Attribute(parameter, xmldef::type);
    // Enum and bool are settled before the limits are looked at, so a min and max on such a
    // parameter are not shown.
    if (type == xmldef::enum_x) return "options " + OptionList(parameter);
    if (type == xmldef::bool_x) return "0 or 1";
    // Both limits are needed; with only one of them no range is given.
    if (parameter.FindAttribute(xmldef::min) && parameter.FindAttribute(xmldef::max))
        return "range " + Attribute(parameter, xmldef::min) + ".." + Attribute(parameter, xmldef::max);
    return "";
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

ListingPrinter::ListingPrinter(std::ostream& out, bool brief) : out(out), brief(brief) {}

void ListingPrinter::Print(const Identification& listing) const {
    if (listing.Devices().empty()) out << "no devices\n";
    for (const XmlObject& device : listing.Devices()) PrintDevice(device);
}

void ListingPrinter::PrintDevice(const XmlObject& device) const {
    out << Attribute(device, xmldef::name) << "  " << Attribute(device, xmldef::caption) << "  ["
        << Attribute(device, xmldef::class_x) << "]\n";
    if (!brief) PrintDeviceFacts(device);
    // A separate pass over the children, so the tests follow the device's facts even where the
    // reply mixes them.
    for (const XmlObject& child : device.GetObjects())
        if (child.GetTag() == xmldef::test) PrintTest(child);
    out << "\n";
}

void ListingPrinter::PrintDeviceFacts(const XmlObject& device) const {
    std::string description = Attribute(device, xmldef::description);
    if (!description.empty()) out << "    " << description << "\n";
    std::string category = Attribute(device, xmldef::category);
    out << "    category " << (category.empty() ? "none" : category) << ", "
        << (Attribute(device, xmldef::diagnosable) == "1" ? "diagnosable" : "no diagnoses") << "\n";
    for (const XmlObject& child : device.GetObjects()) PrintChildFact(child);
}

void ListingPrinter::PrintChildFact(const XmlObject& child) const {
    const std::string& tag = child.GetTag();
    // Children of other kinds, tests among them, print nothing here.
    if (tag == xmldef::property)
        out << "    " << Attribute(child, xmldef::caption) << " (" << Attribute(child, xmldef::name)
            << "): " << Attribute(child, xmldef::value) << "\n";
    else if (tag == xmldef::interface_x)
        out << "    interface " << Attribute(child, xmldef::name) << " (" << Attribute(child, xmldef::role)
            << "): " << Attribute(child, xmldef::caption) << "\n";
    else if (IsErrorReply(child))
        out << "    error: " << TerminalText(DescribeError(child)) << "\n";
}

void ListingPrinter::PrintTest(const XmlObject& test) const {
    // The width is a minimum: a name over 28 characters is not cut but pushes its caption to the
    // right. setw holds for the next item only, while std::left stays set on the stream.
    out << "  " << std::left << std::setw(28) << Attribute(test, xmldef::name) << " "
        << Attribute(test, xmldef::caption) << "\n";
    if (brief) return;
    out << "      " << Attribute(test, xmldef::description) << "\n";
    out << "      flags: " << FlagList(test) << "\n";
    // The attribute's presence decides, so a test marked unavailable with an empty reason still
    // gets the line.
    if (test.FindAttribute(xmldef::unavailable))
        out << "      unavailable: " << Attribute(test, xmldef::unavailable) << "\n";
    for (const XmlObject& child : test.GetObjects())
        if (child.GetTag() == xmldef::parameter) PrintParameter(child, Attribute(test, xmldef::name));
}

void ListingPrinter::PrintParameter(const XmlObject& parameter, const std::string& test) const {
    std::string type = Attribute(parameter, xmldef::type);
    std::string value = Attribute(parameter, xmldef::defaultValue);
    // Quoted before the note below is added, so the note stays outside the quotes and an empty
    // default shows as "".
    if (type == xmldef::string_x) value = Quoted(value);
    // The advertised default and the value used when the parameter is not sent can differ; the
    // lookup takes the test's name as well as the parameter's, and adds nothing when it has no
    // entry.
    if (std::optional<std::string> used = UsedWhenNotSent(test, Attribute(parameter, xmldef::name)))
        value += " (advertised; a run without it uses " + *used + ")";
    // Built in its own stream, so the alignment set here does not carry over to `out`. An int
    // named loops with default 1 and limits 1 and 9 reads "int    default 1, range 1..9" after its
    // padded name.
    std::ostringstream line;
    line << "      " << std::left << std::setw(20) << Attribute(parameter, xmldef::name) << " " << std::setw(6) << type
         << " default " << value;
    std::string range = ValueRange(parameter);
    if (!range.empty()) line << ", " << range;
    line << "  - " << Attribute(parameter, xmldef::caption);
    std::string description = Attribute(parameter, xmldef::description);
    // A description that merely repeats the caption is dropped.
    if (description != Attribute(parameter, xmldef::caption)) line << ": " << description;
    out << line.str() << "\n";
}
