/*
 * Turns the argument list into a HostOptions, or raises UsageError at the first thing found wrong.
 * One pass over the arguments sorts them into words and options; the readers share a cursor, so
 * that an option can consume the argument after it. Missing library and catalog paths then get
 * their defaults, and the checks run over the finished options: the command's shape first, since
 * later checks read its name, then which options go together, then what is on the disk. Asking for
 * help skips these checks, but a malformed option is still refused while reading.
 */
#include "host/CommandLine.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>

#include "host/BenchPlugin.h"
#include "host/HostPaths.h"
#include "host/OutputPaths.h"
#include "host/UsageError.h"

namespace {

// Each name here needs a branch in TakeValueOption: that chain has no final else, so a name
// without one would be accepted and its value dropped. A branch whose name is missing here is
// never reached.
const char* const valueOptions[] = {
    "--lib",    "--media",   "--catalogs",     "--persist",   "--bench-log", "--bench-driver", "--bench-fault",
    "--answer", "--retries", "--loop",         "--junit",     "--json",      "--backend",      "--keep-recordings",
    "--report", "--device",  "--bench-layout", "--frequency", "--max-thdn",  "--max-glitches", "--max-latency"};

bool IsValueOption(const std::string& name) {
    for (const char* option : valueOptions)
        if (name == option) return true;
    return false;
}

// The bounds are inclusive and lie within int, so the cast at the end loses nothing. An INT_MAX
// maximum reads as "up" in the message: --loop 0 gives "takes a number from 1 up", --retries 6
// gives "from 0 to 5".
int Number(const std::string& option, const std::string& text, int minimum, int maximum) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an earlier error would
    // otherwise refuse a good number.
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 10);
    // The end pointer must reach the terminator: "12x" stops at the x and is refused rather than
    // read as 12.
    bool whole = !text.empty() && *end == '\0' && errno == 0;
    if (!whole || value < minimum || value > maximum)
        throw UsageError(option + " takes a number from " + std::to_string(minimum) +
                         (maximum == INT_MAX ? " up" : " to " + std::to_string(maximum)) + ", not '" + text + "'");
    return static_cast<int>(value);
}

// A tone's frequency in Hz: a number above 0, fractions allowed.
double Frequency(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(text.c_str(), &end);
    // Written as a negated range so that "nan", which strtod accepts, is refused too: comparisons
    // with NaN are false. The upper bound of 1e6 is exclusive.
    if (text.empty() || *end != '\0' || errno != 0 || !(value > 0 && value < 1e6))
        throw UsageError("--frequency takes a frequency in Hz above 0, not '" + text + "'");
    return value;
}

// A limit in dB or milliseconds: a plain decimal number, fractions and a sign allowed.
double Limit(const std::string& option, const std::string& text, bool negativeAllowed) {
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(text.c_str(), &end);
    // strtod also reads exponents, hexadecimal, "inf" and "nan"; the character list leaves only
    // plain decimals. "1e3" would parse as 1000 but is refused for its e, while "-60.5" passes
    // where a sign is allowed.
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value) || (!negativeAllowed && value < 0) ||
        text.find_first_not_of("+-.0123456789") != std::string::npos)
        throw UsageError(option + " takes a number" + (negativeAllowed ? "" : " from 0 up") + ", not '" + text + "'");
    return value;
}

std::string Backend(const std::string& value) {
    if (value == "oss" || value == "alsa") return value;
    throw UsageError("--backend takes oss or alsa, not '" + value + "'");
}

// The arguments a command takes after its name: at least `minimum`, and more when `more`.
struct CommandShape {
    // The exact count when `more` is false, otherwise the least.
    std::size_t minimum;
    bool more;
    const char* synopsis;
};

const std::map<std::string, CommandShape>& Commands() {
    static const std::map<std::string, CommandShape> commands = {
        {"catalog", {0, false, "catalog"}},
        {"identify", {0, false, "identify"}},
        {"run", {2, true, "run DEVICE TEST [NAME=VALUE ...]"}},
        {"diagnose", {1, false, "diagnose DEVICE"}},
        {"send", {1, true, "send XML [XML ...]"}},
        {"version", {0, false, "version"}},
        {"analyse", {1, false, "analyse FILE.wav [--frequency F] [--json FILE]"}},
        {"latency", {0, false, "latency [--device NAME] [--json FILE]"}},
    };
    return commands;
}

}  // namespace

HostOptions CommandLine::Parse(int argc, char** argv) {
    // An argc of 0 has no program name to skip, and starting at argv + 1 would then put the
    // range's start past its end.
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return CommandLine(std::move(arguments)).Parse();
}

CommandLine::CommandLine(std::vector<std::string> arguments) : arguments(std::move(arguments)) {}

HostOptions CommandLine::Parse() {
    bool optionsEnded = false;
    while (next < arguments.size()) {
        std::string word = arguments[next++];
        if (!optionsEnded && word == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is a word, not an option, and after "--" even a word with a leading dash is
        // kept as it stands.
        bool isOption = !optionsEnded && word.size() > 1 && word[0] == '-';
        // TakeOption either returns true or throws, so a word that looks like an option never ends
        // up among the command's words.
        if (!isOption || !TakeOption(word)) options.words.push_back(word);
    }
    // As with other programs, --version asks for nothing else: the command given, if any, is not run.
    if (options.version) options.words = {"version"};
    if (options.library.empty()) options.library = DefaultLibraryPath();
    if (options.catalogDirectory.empty()) options.catalogDirectory = DefaultCatalogDirectory();
    if (!options.help && !options.benchFaultHelp) Check();
    return options;
}

bool CommandLine::TakeOption(const std::string& word) {
    // Only the first '=' splits, so "--device=a=b" gives the value "a=b". Without one, find
    // returns npos and the name is the whole word.
    std::string::size_type equals = word.find('=');
    std::string name = word.substr(0, equals);
    if (equals != std::string::npos) {
        if (!IsValueOption(name)) throw UsageError("option " + name + " takes no value");
        return TakeValueOption(name, word.substr(equals + 1));
    }
    // The following argument is taken whatever it looks like, which is what lets "--max-thdn -60"
    // and "--json -" work.
    if (IsValueOption(name)) return TakeValueOption(name, NextValue(name));
    if (TakeFlag(name)) return true;
    throw UsageError("unknown option " + word + " (rodadev-host --help lists the options)");
}

// False means that the name is no flag, which TakeOption reports as an unknown option; value
// options have been sorted out before.
bool CommandLine::TakeFlag(const std::string& name) {
    if (name == "-h" || name == "--help")
        options.help = true;
    else if (name == "--version")
        options.version = true;
    else if (name == "--debug")
        options.debug = true;
    else if (name == "--simulate")
        options.simulate = true;
    else if (name == "--bench-player-gap")
        options.benchPlayerGap = true;
    else if (name == "--xml")
        options.xml = true;
    else if (name == "--brief")
        options.brief = true;
    else if (name == "-v" || name == "--verbose")
        options.verbose = true;
    else
        return false;
    return true;
}

bool CommandLine::TakeValueOption(const std::string& name, const std::string& value) {
    // An empty --bench-driver is a setting of its own, a mixer that names no driver, so it must
    // not be taken for a missing value.
    if (value.empty() && name != "--bench-driver") throw UsageError("option " + name + " needs a value");
    if (name == "--lib")
        options.library = AbsolutePath(value);
    else if (name == "--media")
        options.mediaDirectory = AbsolutePath(value);
    else if (name == "--catalogs")
        options.catalogDirectory = AbsolutePath(value);
    else if (name == "--persist")
        options.persistFile = AbsolutePath(value);
    else if (name == "--bench-log")
        options.benchLog = AbsolutePath(value);
    else if (name == "--bench-driver")
        options.benchDriver = value;
    else if (name == "--backend")
        options.backend = Backend(value);
    else if (name == "--device")
        options.device = value;
    else if (name == "--bench-fault")
        TakeBenchFault(value);
    else if (name == "--junit")
        options.junitFile = AbsolutePath(value);
    else if (name == "--json")
        options.jsonFile = value == "-" ? value : AbsolutePath(value);
    else if (name == "--frequency")
        options.analyseFrequency = Frequency(value);
    else if (name == "--keep-recordings")
        options.keepRecordingsDirectory = AbsolutePath(value);
    else if (name == "--report")
        options.reportFile = AbsolutePath(value);
    else if (name == "--bench-layout")
        options.benchLayout = AbsolutePath(value);
    else if (name == "--answer")
        options.answers.push_back(Number(name, value, 1, INT_MAX));
    else if (name == "--retries")
        options.retries = Number(name, value, 0, 5);
    else if (name == "--loop")
        options.loops = Number(name, value, 1, INT_MAX);
    else if (name == "--max-thdn")
        options.maxThdnDb = Limit(name, value, true);
    else if (name == "--max-glitches")
        options.maxGlitches = Number(name, value, 0, INT_MAX);
    else if (name == "--max-latency")
        options.maxLatencyMs = Limit(name, value, false);
    return true;
}

// "help" asks for the list instead of naming a fault, so it is not stored, and Parse then skips
// the checks. Real names are only collected here and compared with the plugin's list later.
void CommandLine::TakeBenchFault(const std::string& name) {
    if (name == "help") {
        options.benchFaultHelp = true;
        return;
    }
    options.benchFaults.push_back(name);
}

std::string CommandLine::NextValue(const std::string& name) {
    // The cursor already stands past the option's name, so reaching the end means that the option
    // was the last argument.
    if (next >= arguments.size()) throw UsageError("option " + name + " needs a value");
    return arguments[next++];
}

void CommandLine::Check() const {
    // Must come first: it refuses an empty word list, and the next line reads the first word.
    CheckCommand();
    CheckOptionsFit(options.words[0]);
    if (!options.mediaDirectory.empty() && !IsDirectory(options.mediaDirectory))
        throw UsageError("--media " + options.mediaDirectory + " is not a directory");
    if (!options.catalogDirectory.empty() && !IsDirectory(options.catalogDirectory))
        throw UsageError("--catalogs " + options.catalogDirectory + " is not a directory");
    // A machine under test has the host without its bench (the rodadev-bench package).
    if (options.simulate && !IsRegularFile(BenchPluginPath()))
        throw UsageError("--simulate needs the simulated bench, which is not installed (" + BenchPluginPath() +
                         ": the rodadev-bench package)");
    if (options.simulate) CheckBenchFaults();
    CheckOutputPaths();
}

// The station's faults are the installed bench's, so they are checked once it is known to be there.
void CommandLine::CheckBenchFaults() const {
    // With no fault named there is nothing to compare, and the plugin is not loaded just for this
    // check.
    if (options.benchFaults.empty()) return;
    std::vector<BenchFault> known = BenchPluginFaults();
    for (const std::string& name : options.benchFaults) {
        auto named = [&name](const BenchFault& fault) { return fault.name == name; };
        if (std::none_of(known.begin(), known.end(), named))
            throw UsageError("unknown bench fault '" + name + "' (--bench-fault help lists them)");
    }
}

void CommandLine::CheckOutputPaths() const {
    const std::pair<const char*, const std::string*> files[] = {{"--junit", &options.junitFile},
                                                                {"--json", &options.jsonFile},
                                                                {"--report", &options.reportFile},
                                                                {"--bench-log", &options.benchLog}};
    for (const auto& [option, path] : files) {
        // An empty path is an option not given, and "-" is standard output; neither has a file to
        // test.
        if (path->empty() || *path == "-") continue;
        std::string why = WhyFileCannotBeWritten(*path);
        if (!why.empty()) throw UsageError(std::string(option) + " " + *path + " cannot be written: " + why);
    }
    if (options.keepRecordingsDirectory.empty()) return;
    std::string why = WhyDirectoryCannotBeFilled(options.keepRecordingsDirectory);
    if (!why.empty()) throw UsageError("--keep-recordings " + options.keepRecordingsDirectory + ": " + why);
}

void CommandLine::CheckCommand() const {
    if (options.words.empty()) throw UsageError("no command given (rodadev-host --help lists the commands)");
    auto found = Commands().find(options.words[0]);
    if (found == Commands().end())
        throw UsageError("unknown command " + options.words[0] + " (rodadev-host --help lists the commands)");
    const CommandShape& shape = found->second;
    // The command's name is not counted. "run DEVICE" gives 1, below run's minimum of 2, and
    // "catalog x" gives 1 where exactly 0 is taken; both end in the usage line.
    std::size_t given = options.words.size() - 1;
    if (given < shape.minimum || (!shape.more && given > shape.minimum))
        throw UsageError(std::string("usage: rodadev-host [OPTIONS] ") + shape.synopsis);
}

// Looks at the options alone, apart from the layout file's existence, and expects a command that
// CheckCommand has accepted.
void CommandLine::CheckOptionsFit(const std::string& command) const {
    bool run = command == "run";
    bool analyse = command == "analyse";
    // Both write their own JSON, and standard output is theirs alone.
    bool ownJson = analyse || command == "latency";
    if (options.analyseFrequency && !analyse) throw UsageError("--frequency goes with the analyse command only");
    // For run, --json names a file only: "-" is refused here, before the next rules, which would
    // let run's --json through.
    if (options.jsonFile == "-" && !ownJson)
        throw UsageError("--json - (standard output) goes with the analyse and latency commands only");
    if (!run && (options.maxThdnDb || options.maxGlitches || options.maxLatencyMs))
        throw UsageError("--max-thdn, --max-glitches and --max-latency go with the run command only");
    // Options are judged by their values, so a --loop 1 given with another command passes
    // unnoticed.
    if (!run && (options.retries || options.loops != 1 || !options.junitFile.empty() ||
                 (!ownJson && !options.jsonFile.empty()) || !options.keepRecordingsDirectory.empty() ||
                 !options.reportFile.empty()))
        throw UsageError(
            "--retries, --loop, --junit, --json, --keep-recordings and --report go with the run command only");
    // The latency is a real loop's, played and recorded through alsa-lib: the simulated bench
    // and the OSS path have no part in it.
    if (command == "latency" && (options.simulate || (!options.backend.empty() && options.backend != "alsa")))
        throw UsageError("latency measures a loop through ALSA: --simulate and --backend oss do not go with it");
    if (options.brief && command != "catalog" && command != "identify")
        throw UsageError("--brief goes with the catalog and identify commands only");
    // The driver is tested for having been given, not for its text, since an empty name is a valid
    // choice.
    if (!options.simulate && (!options.benchLog.empty() || options.benchDriver || !options.benchFaults.empty() ||
                              options.benchPlayerGap || !options.benchLayout.empty()))
        throw UsageError(
            "--bench-log, --bench-driver, --bench-fault, --bench-player-gap and --bench-layout go with --simulate "
            "only");
    // The backend has to be named: without --backend the value is empty and the layout is refused.
    // The player gap below is the other way round, refused only when alsa is named.
    if (!options.benchLayout.empty() && options.backend != "alsa")
        throw UsageError("--bench-layout goes with --backend alsa only: the layout is an ALSA card's");
    if (!options.benchLayout.empty() && !IsRegularFile(options.benchLayout))
        throw UsageError("--bench-layout " + options.benchLayout + " is not a readable file");
    // On the ALSA machine the component plays through its own PCM, with no player to start.
    if (options.benchPlayerGap && options.backend == "alsa")
        throw UsageError("--bench-player-gap goes with the OSS machine only, not with --backend alsa");
}
