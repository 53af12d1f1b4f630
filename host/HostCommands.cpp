/*
 * Carries out one command of the host: builds the XML request, sends it through the session,
 * prints the reply raw or in readable form, and turns it into an exit status. Dispatch picks the
 * command by the first word of the options. Readable output goes through the printers and the
 * console, raw replies straight to standard output. Diagnose first identifies the devices, so that
 * an unknown name is dealt with before a test is requested.
 */
#include "host/HostCommands.h"

#include <iostream>
#include <vector>

#include "common/VokError.h"
#include "common/xmldef.h"
#include "host/ExitStatus.h"
#include "host/Identification.h"
#include "host/ListingPrinter.h"
#include "host/RunCommand.h"
#include "host/SoundCardAbsence.h"
#include "host/TerminalText.h"
#include "host/UsageError.h"
#include "host/report/ComponentReply.h"

namespace {

// Commands that only act (deviceAction, diagRunBegin, diagRunEnd) reply with empty text: no
// error, and nothing to parse.
int ReplyStatus(const std::string& reply) {
    if (reply.empty()) return exitstatus::passed;
    return IsErrorReply(ParseReply(reply)) ? exitstatus::failed : exitstatus::passed;
}

// Passed gives 0 and unavailable gives 2, no verdict; any other state, a missing one included,
// gives 1.
int DiagnosisStatus(const std::string& state) {
    if (state == xmldef::passed) return exitstatus::passed;
    if (state == xmldef::unavailable) return exitstatus::canceled;
    return exitstatus::failed;
}

// One line per finding: a tag `note` with caption `Left`, description `too quiet` and content
// `-40` reads `note: Left too quiet -40`. Absent attributes add nothing, not even a space.
std::string Finding(const XmlObject& finding) {
    if (IsErrorReply(finding)) return "error: " + DescribeError(finding);
    std::string text = finding.GetTag() + ":";
    for (const char* name : {xmldef::caption, xmldef::description})
        if (finding.FindAttribute(name)) text += " " + finding.GetAttributeValue(name, "");
    if (!finding.GetContent().empty()) text += " " + finding.GetContent();
    return text;
}

}  // namespace

HostCommands::HostCommands(const HostOptions& options, HostSession& session, OperatorConsole& console,
                           EventDisplay& display, TryFollower& tries, PromptAnswerer& answerer)
    : options(options), session(session), console(console), display(display), tries(tries), answerer(answerer) {}

int HostCommands::Dispatch() {
    // Needs at least one word; at() throws std::out_of_range on an empty list.
    const std::string& command = options.words.at(0);
    if (command == "catalog") return Listing(xmldef::catalog);
    if (command == "identify") return Listing(xmldef::id);
    if (command == "run") return RunCommand(options, session, console, display, tries, answerer).Execute();
    if (command == "diagnose") return Diagnose();
    if (command == "send") return Send();
    // Reached by any word not matched above, not by `version` alone, so a new command needs its
    // own line before this one.
    return Version();
}

int HostCommands::Listing(const char* tag) {
    // Set up before the command goes out, because events arrive while Execute is still running.
    NamedDeviceNotices notices(session.Observers(), options.device);
    std::string reply = session.Execute(Command(tag).GetXmlString());
    if (options.xml) {
        std::cout << reply << std::endl;
        return ReplyStatus(reply);
    }
    Identification listed(reply);
    // Made a string so that the texts are compared, not the addresses of two character arrays.
    if (std::string(tag) == xmldef::id) ExplainMissingSoundCard(listed, options.backend, notices);
    ListingPrinter(std::cout, options.brief).Print(listed);
    if (!listed.AbsenceNote().empty()) std::cout << listed.AbsenceNote() << std::endl;
    return exitstatus::passed;
}

int HostCommands::Diagnose() {
    NamedDeviceNotices notices(session.Observers(), options.device);
    Identification devices(Identify());
    ExplainMissingSoundCard(devices, options.backend, notices);
    // at() also checks that a device was named, which the plain index below relies on.
    devices.RequireDevice(options.words.at(1));
    XmlObject command = Command(xmldef::runDiagnosis);
    command.SetAttribute(xmldef::device, options.words[1]);
    std::string reply = session.Execute(command.GetXmlString());
    // Closes the progress display before the result is printed.
    console.EndProgress();
    XmlObject result = ParseReply(reply);
    if (options.xml)
        std::cout << reply << std::endl;
    else
        PrintDiagnosis(result);
    // Tested before the state is read: an error element is a failure whatever attributes it
    // carries.
    if (IsErrorReply(result)) return exitstatus::failed;
    return DiagnosisStatus(result.GetAttributeValue(xmldef::currentState, ""));
}

void HostCommands::PrintDiagnosis(const XmlObject& result) const {
    if (IsErrorReply(result)) {
        console.Line("error: " + DescribeError(result));
        return;
    }
    console.Line("result: " + result.GetAttributeValue(xmldef::currentState, "") + "  (time " +
                 result.GetAttributeValue(xmldef::testTime, "") + ")");
    // The findings are the reply's child elements, in the order the component gave them.
    for (const XmlObject& finding : result.GetObjects()) console.Line("  " + Finding(finding));
    if (result.GetObjects().empty()) console.Line("  no findings");
}

// Every command is checked before the first is sent, so that a typing error sends nothing.
int HostCommands::Send() {
    // The first word is `send` itself; each word after it is one whole command.
    std::vector<std::string> commands(options.words.begin() + 1, options.words.end());
    for (const std::string& text : commands) {
        try {
            // Parsed only as a check and then discarded; the text is sent exactly as it was typed.
            XmlObject parsed(text);
        } catch (const VokError& error) {
            throw UsageError("not well-formed XML (" + error.GetText2() + "): " + text);
        }
    }
    int status = exitstatus::passed;
    for (const std::string& text : commands) {
        std::string reply = session.Execute(text);
        console.EndProgress();
        std::cout << reply << std::endl;
        // A failure is remembered but does not stop the loop: if the first of three commands
        // fails, the other two are still sent and the status is 1.
        if (ReplyStatus(reply) != exitstatus::passed) status = exitstatus::failed;
    }
    return status;
}

int HostCommands::Version() {
    std::string reply = session.Execute(Command(xmldef::getDiagVersion).GetXmlString());
    // Parsed even for raw output, since the exit status below depends on whether it is an error.
    XmlObject version = ParseReply(reply);
    if (options.xml)
        std::cout << reply << std::endl;
    else if (IsErrorReply(version))
        std::cout << "error: " << TerminalText(DescribeError(version)) << std::endl;
    else
        std::cout << TerminalText(session.ComponentName() + " " + version.GetContent()) << std::endl;
    return IsErrorReply(version) ? exitstatus::failed : exitstatus::passed;
}

XmlObject HostCommands::Command(const char* tag) const {
    XmlObject command;
    command.SetTag(tag);
    // The component expects its own library file name in this attribute, so every request built
    // here carries it.
    command.SetAttribute(xmldef::component, session.ComponentName());
    return command;
}

// Hides the log entries of a listing the operator did not ask for. Diagnose, its caller, runs with
// the log shown, so setting it to true afterwards brings back that setting.
std::string HostCommands::Identify() {
    display.ShowEventLog(false);
    std::string reply = session.Execute(Command(xmldef::id).GetXmlString());
    display.ShowEventLog(true);
    return reply;
}
