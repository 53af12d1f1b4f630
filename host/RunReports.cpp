/*
 * Picks which report files a run gets and supplies the facts that do not come from its results.
 * StartingContext takes time and host once at the start; UnstartedRunFacts fills a record from the
 * command words when no run took place, and WriteRunReports turns either kind of facts into files.
 */
#include "host/RunReports.h"

#include <ctime>

#include <unistd.h>

#include "host/report/HtmlReport.h"
#include "host/report/JsonReport.h"
#include "host/report/JunitReport.h"

namespace {

std::string UtcNow() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

std::string HostName() {
    // The last byte stays zero, since gethostname need not end a name it has to cut.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return "";
    return name;
}

std::string FileNameOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

RunContext StartingContext() {
    RunContext context;
    context.startTime = UtcNow();
    context.hostName = HostName();
    return context;
}

// The files are written in turn: one that raises leaves those after it unwritten.
void WriteRunReports(const HostOptions& options, const RunFacts& facts, bool withPage) {
    if (!options.junitFile.empty()) JunitReport(facts).Write(options.junitFile);
    if (!options.jsonFile.empty()) JsonReport(facts).Write(options.jsonFile);
    if (!options.reportFile.empty() && withPage) HtmlReport(facts).Write(options.reportFile);
}

RunFacts UnstartedRunFacts(const HostOptions& options, RunStop stop) {
    RunFacts facts;
    facts.subject.component = FileNameOf(options.library.empty() ? "vudozeraze.so" : options.library);
    if (options.words.size() > 1) facts.subject.device = options.words[1];
    if (options.words.size() > 2) facts.subject.test = options.words[2];
    // The command itself is words[0], so the pairs start at 3. A word without a name before "=" is
    // skipped here, where RunRequest would raise UsageError.
    for (std::size_t i = 3; i < options.words.size(); ++i) {
        const std::string& word = options.words[i];
        std::string::size_type equals = word.find('=');
        if (equals != std::string::npos && equals > 0)
            facts.sent.emplace_back(word.substr(0, equals), word.substr(equals + 1));
    }
    if (options.retries) facts.sent.emplace_back("retries", std::to_string(*options.retries));
    facts.context = StartingContext();
    facts.stop = std::move(stop);
    return facts;
}
