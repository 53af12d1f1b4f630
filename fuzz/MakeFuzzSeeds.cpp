// Writes the seeds the fuzz targets start from, from the component as this build makes it:
// saved components for the persistent file reader (fresh, identified, after runs, and with
// the waveform device classes that only a saved file can hold), one run-test command per test
// with its parameters set, and a dictionary of the names the catalog and identification use.
// Usage: make-fuzz-seeds OUTPUT_DIRECTORY (runs on the bench: needs umockdev's preload library).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "common/XmlObject.h"
#include "common/xmldef.h"
#include "fuzz/FuzzBench.h"
#include "tests/harness/ComponentBoundary.h"
#include "tests/harness/QuickTests.h"

namespace {

namespace fs = std::filesystem;

// Handed to Uninitialize to name the file the component is saved to. The Start calls in main use
// the default config, which names no file.
std::string Config(const fs::path& file) {
    return "<config component=\"vudozeraze.so\" persistentFilename=\"" + file.string() + "\"/>";
}

// Binary mode matters, since saved components hold length bytes that must come through unchanged.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream is closed at the end of the statement, so the file can be read back as soon
// as this returns. An existing file is overwritten.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A string as the persistence stream writes it: its length in 8 bytes, then its bytes.
std::string Encoded(const std::string& text) {
    std::string bytes;
    // The low byte goes first: "SystemSpeaker" has 13 characters, so its text follows the byte 0D
    // and seven zero bytes.
    for (unsigned long length = text.size(), i = 0; i < 8; ++i, length >>= 8) bytes += static_cast<char>(length & 0xFF);
    return bytes + text;
}

// Swaps the first occurrence only, together with its length prefix, so the file stays consistent
// when the names differ in length. If `from` does not occur, the bytes come back unchanged.
std::string Replaced(std::string bytes, const std::string& from, const std::string& to) {
    std::string::size_type at = bytes.find(Encoded(from));
    if (at != std::string::npos) bytes.replace(at, Encoded(from).size(), Encoded(to));
    return bytes;
}

// The value a parameter takes in the "edge" seed: the limit, the other truth value, the last option.
std::string EdgeValue(const XmlObject& parameter) {
    std::string type = parameter.GetAttributeValue(xmldef::type, "");
    if (type == xmldef::int_x) return "MAX";
    // A default of "1" gives "0"; another default, or none, gives "1".
    if (type == xmldef::bool_x) return parameter.GetAttributeValue(xmldef::defaultValue, "") == "1" ? "0" : "1";
    std::vector<XmlObject> options = parameter.FindObjects(xmldef::option);
    // An enum without options, like a type not handled above, falls through to the empty value.
    if (type == xmldef::enum_x && !options.empty()) return options.back().GetAttributeValue(xmldef::name, "");
    return "";
}

// Each attribute ends with a space, so the caller can append another one directly, as
// WriteCommandSeeds does with retries.
std::string ParameterAttributes(const XmlObject& test, bool edge) {
    std::string attributes;
    for (const XmlObject& parameter : test.FindObjects(xmldef::parameter)) {
        std::string value = edge ? EdgeValue(parameter) : parameter.GetAttributeValue(xmldef::defaultValue, "");
        attributes += parameter.GetAttributeValue(xmldef::name, "") + "=\"" + value + "\" ";
    }
    return attributes;
}

// Each test of each device gives two files: device D with test T becomes run-D-T.xml with the
// default values and run-D-T-edge.xml with the edge values and no retries.
void WriteCommandSeeds(const std::string& idReply, const fs::path& directory) {
    for (const XmlObject& device : XmlObject(idReply).FindObjects(xmldef::device)) {
        for (const XmlObject& test : device.FindObjects(xmldef::test)) {
            TestTarget target{device.GetAttributeValue(xmldef::name, ""), test.GetAttributeValue(xmldef::name, "")};
            std::string stem = "run-" + target.device + "-" + target.test;
            WriteFile(directory / (stem + ".xml"), RunTestCommand(target, ParameterAttributes(test, false)));
            WriteFile(directory / (stem + "-edge.xml"),
                      RunTestCommand(target, ParameterAttributes(test, true) + "retries=\"0\""));
        }
    }
}

// Walks the element tree depth first; the set drops the many repeats of tags and attribute names.
void CollectNames(const XmlObject& element, std::set<std::string>& names) {
    names.insert(element.GetTag());
    for (const auto& attribute : element.GetAttributes()) {
        names.insert(attribute.first);
        // Attribute names are taken at any length, but values over 40 bytes are left out, which
        // keeps long texts out of the dictionary.
        if (!attribute.second.empty() && attribute.second.size() <= 40) names.insert(attribute.second);
    }
    for (const XmlObject& child : element.GetObjects()) CollectNames(child, names);
}

// libFuzzer's dictionary format: one quoted entry a line, with \\, \" and \xNN escapes.
std::string DictionaryLine(const std::string& entry) {
    std::string line = "\"";
    // The unsigned type keeps bytes above 0x7e from turning negative, so the range test works and
    // %02x prints exactly two digits.
    for (unsigned char c : entry) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
        // Quotes and backslashes are written in the hex form as well, as \x22 and \x5c, so one
        // escape serves all cases.
        line += (c == '"' || c == '\\' || c < 0x20 || c > 0x7e) ? std::string(escaped)
                                                                : std::string(1, static_cast<char>(c));
    }
    return line + "\"\n";
}

void WriteDictionary(const std::vector<std::string>& replies, const fs::path& path) {
    // Starts with command words and pieces of reply syntax, so they are present whatever the
    // replies contain; the names found in the replies are added to them.
    std::set<std::string> names = {xmldef::catalog,
                                   xmldef::id,
                                   xmldef::runTest,
                                   xmldef::cancelTest,
                                   xmldef::runDiagnosis,
                                   xmldef::deviceAction,
                                   xmldef::getDiagVersion,
                                   xmldef::diagRunBegin,
                                   xmldef::diagRunEnd,
                                   xmldef::diagRun,
                                   xmldef::loop,
                                   xmldef::recordNum,
                                   xmldef::retries,
                                   xmldef::superLedTest,
                                   "|reply|",
                                   "<reply value=\"",
                                   "\"/>",
                                   "=\""};
    for (const std::string& reply : replies) CollectNames(XmlObject(reply), names);
    std::string text;
    for (const std::string& name : names) text += DictionaryLine(name);
    WriteFile(path, text);
}

// Runs each quick test with three loops and a record number, so that the component saved
// afterwards has runs behind it.
void RunQuickTests(ComponentBoundary& component) {
    CommandRunner run = [&](const std::string& command) { return component.Execute(command); };
    for (const TestTarget& target : QuickTests(run, quickRunBudget))
        run(RunTestCommand(target, "loop=\"3\" recordNum=\"7\""));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
        return 2;
    }
    // Made absolute before the bench exists, because the bench's scratch directory becomes the
    // working directory and a relative path would then point there.
    fs::path out = fs::absolute(argv[1]);
    fs::path saved = out / "persistent_file";
    fs::path commands = out / "execute_command";
    fs::create_directories(saved);
    fs::create_directories(commands);

    FuzzBench bench;
    ComponentBoundary& component = bench.Component();
    // Saved without a single command having been executed, which makes this the fresh state.
    bench.Start();
    component.Uninitialize(Config(saved / "fresh.sav").c_str());

    // Uninitialize ended the previous component, so each saved state begins with its own Start.
    bench.Start();
    std::string idReply = component.Execute("<id/>");
    std::string catalogReply = component.Execute("<catalog/>");
    WriteCommandSeeds(idReply, commands);
    // Written beside the seed directories rather than into one, so the dictionary is not taken for
    // a seed.
    WriteDictionary({idReply, catalogReply}, out / "execute_command.dict");
    component.Uninitialize(Config(saved / "identified.sav").c_str());

    bench.Start();
    component.Execute("<id/>");
    RunQuickTests(component);
    component.Uninitialize(Config(saved / "after-runs.sav").c_str());

    // Relies on the second Uninitialize above having written this file. Both wave seeds are copies
    // of it with one device class name exchanged.
    std::string identified = ReadFile(saved / "identified.sav");
    WriteFile(saved / "wave-recorder.sav", Replaced(identified, "SystemSpeaker", "WaveInputDevice"));
    // Here the length prefix changes from 9 to 16 along with the name.
    WriteFile(saved / "wave-player.sav", Replaced(identified, "SoundCard", "WaveOutputDevice"));
    return 0;
}
