/*
 * Plays the operator by changing the station's cabling. A run command is parsed into a test name
 * and parameters, and the cabling they call for is both applied and remembered. Answers to prompts
 * then take single plugs or cables out of the current cabling, or bring the remembered one back,
 * so PrepareRun has to come before a reconnect prompt; otherwise that prompt leaves nothing
 * cabled.
 */
#include "simulator/station/StationOperator.h"

#include <exception>
#include <set>

#include "common/XmlObject.h"
#include "common/xmldef.h"

namespace {

// Attributes of a run command that are run options or names, not the test's parameters.
bool IsRunOption(const std::string& name) {
    static const std::set<std::string> options = {xmldef::device,    xmldef::test,    xmldef::component,   xmldef::loop,
                                                  xmldef::recordNum, xmldef::retries, xmldef::superLedTest};
    return options.count(name) > 0;
}

bool AsksToReconnect(const std::string& message) {
    // The second prompt is matched by its beginning, so any text may follow it.
    return message == "Connect the equipment appropriately" ||
           message.rfind("Please connect the internal speaker cable to aux-in or CD-in", 0) == 0;
}

}  // namespace

void StationOperator::PrepareRun(const std::string& test, const std::map<std::string, std::string>& parameters) {
    prepared = CablingForRun(test, parameters);
    station.SetCabling(prepared);
}

std::string StationOperator::PrepareCommand(const std::string& commandXml) {
    XmlObject command;
    try {
        command = XmlObject(commandXml);
    } catch (const std::exception&) {
        return "";  // the component answers a malformed command itself
    }
    if (command.GetTag() != xmldef::runTest) return "";
    std::map<std::string, std::string> parameters;
    // What is not a run option passes through unchecked, as CablingForRun looks up only the names
    // it knows.
    for (const XmlObject::Attribute& attribute : command.GetAttributes())
        if (!IsRunOption(attribute.first)) parameters[attribute.first] = attribute.second;
    const std::string test = command.GetAttributeValue(xmldef::test);
    PrepareRun(test, parameters);
    return test;
}

bool StationOperator::Answered(const std::string& message) {
    const StationCabling before = station.Cabling();
    StationCabling cabling = before;
    if (message == "Remove TED from headphone") {
        cabling.headphonePlug = false;
    } else if (message == "Please COMPLETELY remove loopback cable from both Line In and Line Out jacks") {
        cabling.lineLoopback = StationInput::None;
    } else if (message == "Disconnect the TED from the unit") {
        cabling.fixture = false;
        // The return is cleared along with the fixture, so no leftover input shows up when
        // cablings are compared.
        cabling.fixtureReturn = StationInput::None;
    } else if (AsksToReconnect(message)) {
        // Restores everything the run began with, including a headphone plug or fixture removed by
        // earlier prompts.
        cabling = prepared;
    } else {
        return false;
    }
    station.SetCabling(cabling);
    // A known prompt still gives false when it changes nothing, such as removing a plug that is
    // already out.
    return cabling != before;
}
