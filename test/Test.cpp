#include "test/Test.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <exception>
#include <utility>

#include "common/Debug.h"
#include "common/FrontendError.h"
#include "common/HardwareAccess.h"
#include "common/Persist.h"
#include "common/StringUtils.h"
#include "common/TimeUtils.h"
#include "common/Translator.h"
#include "common/xmldef.h"
#include "core/Exports.h"
#include "core/TestComponent.h"
#include "device/Device.h"
#include "test/ConcurrentPrompt.h"
#include "test/ForeignException.h"
#include "test/Prompt.h"
#include "test/RunCancelMark.h"
#include "test/SuperLEDPrompt.h"

namespace {

// atoi without its undefined overflow: out-of-range values saturate, non-numbers give 0.
int DecimalValue(const std::string& text) {
    // strtol stops at the first non-digit and itself saturates, so "12abc" gives 12 and "" gives
    // 0. Where long is wider than int, "3000000000" is brought down to INT_MAX by the check below.
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// Holds the device's busy flag for a test that locks its device and clears it however the run
// ends, also when an event to the host fails before the run's own error handling begins.
class BusyFlagScope {
public:
    // A null member stands for "does not lock": constructor and destructor then both leave the
    // device's flag alone.
    BusyFlagScope(Device* device, bool locks) : device(locks ? device : nullptr) {
        if (this->device) this->device->SetBusyFlag(true);
    }
    ~BusyFlagScope() {
        if (device) device->SetBusyFlag(false);
    }
    BusyFlagScope(const BusyFlagScope&) = delete;
    BusyFlagScope& operator=(const BusyFlagScope&) = delete;

private:
    Device* device;
};

XmlObject TaggedElement(const std::string& tag) {
    XmlObject element;
    element.SetTag(tag);
    return element;
}

const char* FlagText(bool flag) { return flag ? "1" : "0"; }

}  // namespace

Test::Test() : prompt(new Prompt()) {}

Test::Test(const std::string& name, Device* device) : name(name), device(device), prompt(new Prompt()) {}

// The device pointer is shared, but the copy gets a plain Prompt of its own, because each
// destructor deletes its prompt. Concurrent prompts and collected output stay with the original.
// The atomics cannot be copied, so their values are loaded one by one.
Test::Test(const Test& other)
    : Persistent(other),
      name(other.name),
      device(other.device),
      loop(other.loop.load()),
      recordNum(other.recordNum.load()),
      canceled(other.canceled.load()),
      retries(other.retries),
      currentTry(other.currentTry),
      caption(other.caption),
      description(other.description),
      currentState(other.currentState),
      percentComplete(other.percentComplete),
      errorObject(other.errorObject),
      operationCaption(other.operationCaption),
      cpu(other.cpu),
      interactive(other.interactive),
      requiresMedia(other.requiresMedia),
      requiresEquipment(other.requiresEquipment),
      requiresWindow(other.requiresWindow),
      quick(other.quick),
      complete(other.complete),
      localOnly(other.localOnly),
      singleThread(other.singleThread),
      fieldtest(other.fieldtest),
      destructive(other.destructive),
      runMeNow(other.runMeNow),
      romTest(other.romTest),
      disableUITime(other.disableUITime),
      blankPromptTitle(other.blankPromptTitle),
      unavailable(other.unavailable),
      prompt(new Prompt()),
      parameters(other.parameters),
      superLedRequested(other.superLedRequested),
      timer(other.timer) {}

// The concurrent prompts were built with a pointer to this test, so they go first, while the
// prompt object still exists.
Test::~Test() {
    for (ConcurrentPrompt* concurrent : concurrentPrompts) delete concurrent;
    concurrentPrompts.clear();
    delete prompt;
}

void Test::ReadAndWrite(ptstream& stream, direction dir, unsigned int) {
    Persist(stream, dir, name);
    PersistSharedPointer(stream, dir, device);
    int loopValue = loop;
    int recordValue = recordNum;
    Persist(stream, dir, loopValue);
    Persist(stream, dir, recordValue);
    loop = loopValue;
    recordNum = recordValue;
    bool canceledFlag = canceled;
    Persist(stream, dir, canceledFlag);
    canceled = canceledFlag;
    Persist(stream, dir, retries);
    Persist(stream, dir, currentTry);
    Persist(stream, dir, caption);
    Persist(stream, dir, description);
    Persist(stream, dir, currentState);
    Persist(stream, dir, percentComplete);
    Persist(stream, dir, operationCaption);
    Persist(stream, dir, cpu);
    for (bool* flag : {&interactive, &requiresMedia, &requiresEquipment, &requiresWindow, &quick, &complete, &localOnly,
                       &singleThread, &fieldtest, &destructive, &runMeNow, &romTest})
        Persist(stream, dir, *flag);
    Persist(stream, dir, disableUITime);
    Persist(stream, dir, unavailable);
}

bool Test::IsBlocked() const { return device && device->IsBusy(); }

void Test::AddParameter(Parameter* parameter) { parameters.Insert(parameter); }

void Test::ClearOutput() {
    // str("") drops the text and clear() resets the stream's error state; neither does the other's
    // work.
    output.str("");
    output.clear();
}

void Test::SetProgress(unsigned int done, unsigned int total) {
    // An empty job counts as finished: a total of 0 gives 100. Otherwise the division rounds down,
    // so 1 of 3 gives 33.
    percentComplete = total == 0 ? 100 : static_cast<int>(done * 100u / total);
    SendUpdate();
}

void Test::SetOperationCaption(const std::string& text) {
    operationCaption = text;
    SendUpdate();
}

void Test::SendUpdate() {
    if (!pTestComponent) return;
    pTestComponent->SendEventNotification(CreateEventObject(xmldef::diagUpdate).GetXmlString());
}

XmlObject Test::CreateEventObject(const std::string& tag) const {
    XmlObject event;
    event.SetTag(tag);
    if (device) event.SetAttribute(xmldef::device, device->GetName());
    event.SetAttribute(xmldef::test, name);
    event.SetAttribute(xmldef::percentComplete, percentComplete);
    event.SetAttribute(xmldef::currentState, currentState);
    event.SetAttribute(xmldef::loop, loop);
    event.SetAttribute(xmldef::recordNum, recordNum);
    event.SetAttribute(xmldef::OperationCaption, operationCaption);
    return event;
}

// Takes the collected output with it: the text is cleared once copied, so a second call would
// report an empty output.
XmlObject Test::GetTestResult() {
    XmlObject result = CreateEventObject(xmldef::testResult);
    XmlObject outputElement;
    outputElement.SetTag(xmldef::output);
    outputElement.SetContent(output.str());
    ClearOutput();
    result.AddObject(outputElement);
    result.SetAttribute(xmldef::testTime, GetElapsedTimeString(timer.GetElapsedSeconds()));
    // Run resets errorObject to a blank element, so the tag tells whether this run recorded an
    // error.
    if (errorObject.GetTag() == xmldef::error) result.AddObject(errorObject);
    return result;
}

void Test::Begin() {
    SetStatus(xmldef::running);
    SetProgress(0, 100);
}

std::string Test::Pass() {
    SetStatus(xmldef::passed);
    SetProgress(100, 100);
    return GetTestResult().GetXmlString();
}

std::string Test::Fail() {
    SetStatus(xmldef::failed);
    SetProgress(100, 100);
    // DoRun can fail by returning false without raising anything. Such a result has no error
    // element, so a general one is added and the host still finds one.
    XmlObject result(GetTestResult().GetXmlString());
    if (result.FindObjects(xmldef::error).empty())
        result.AddObject(XmlObject(VokError("Missing Error Description", "", "").GetXml()));
    return result.GetXmlString();
}

// Leaves the percentage alone, so the result shows how far the run had come when it was cancelled.
std::string Test::Abort() {
    SetStatus(xmldef::canceled);
    return GetTestResult().GetXmlString();
}

std::string Test::Block() {
    SetStatus(xmldef::blocked);
    SetProgress(0, 100);
    // Run gets here before any try has cleared the output, so text left from earlier must not slip
    // into this result.
    ClearOutput();
    return GetTestResult().GetXmlString();
}

void Test::SetErrorObject(VokError& error) {
    errorObject = XmlObject(error.GetXml());
    // Empty parts are left out together with their comma: description "Disk", error text "Read
    // failed" and CPU 0 give "Disk, Read failed, Ran on CPU 0".
    std::string content;
    if (device && !device->GetDescription().empty()) content += device->GetDescription() + ", ";
    if (!errorObject.GetContent().empty()) content += errorObject.GetContent() + ", ";
    content += Translate("Ran on CPU ") + std::to_string(cpu);
    errorObject.SetContent(content);
}

// For failures that are not a VokError: the text becomes the detail of an internal error, as in
// "hda, Read, timeout" for device "hda" and test "Read".
std::string Test::HandleError(std::string message) {
    std::string detail;
    if (device) detail = device->GetName() + ", ";
    detail += name + ", " + message;
    VokError error(internalErrorDescription, detail, "");
    error.CrossReference("frontEnd", "frontEnd");
    SetErrorObject(error);
    return Fail();
}

std::string Test::GetXmlString() { return GetXmlElement().GetXmlString(); }

XmlObject Test::GetXmlElement() {
    XmlObject element = TaggedElement(xmldef::test);
    element.AddAttribute(xmldef::name, name);
    element.AddAttribute(xmldef::caption, caption);
    element.AddAttribute(xmldef::description, description);
    // The host's order, not the order of the fields.
    const std::pair<const char*, bool> flags[] = {{xmldef::interactive, interactive},
                                                  {xmldef::requiresMedia, requiresMedia},
                                                  {xmldef::requiresEquipment, requiresEquipment},
                                                  {xmldef::quick, quick},
                                                  {xmldef::complete, complete},
                                                  {xmldef::requiresWindow, requiresWindow},
                                                  {xmldef::localOnly, localOnly},
                                                  {xmldef::singleThread, singleThread},
                                                  {xmldef::destructive, destructive},
                                                  {xmldef::romTest, romTest},
                                                  {xmldef::fieldtest, fieldtest}};
    for (const auto& flag : flags) element.AddAttribute(flag.first, FlagText(flag.second));
    if (runMeNow) element.SetAttribute(xmldef::runMeNow, "1");
    if (disableUITime > 0) element.SetAttribute(xmldef::disableUITime, disableUITime);
    if (!unavailable.empty()) element.SetAttribute(xmldef::unavailable, unavailable);
    // The list's element has no tag and is written as its children alone: they are the test's.
    XmlObject list = parameters.ToXml();
    // One more for the retries and one for a parameter a concrete test appends.
    element.ReserveObjects(list.GetObjects().size() + 2);
    if (!romTest) element.AddObject(RetriesParameterElement());
    for (auto parameter = list.BeginObjects(); parameter != list.EndObjects(); ++parameter)
        element.AddObject(std::move(*parameter));
    return element;
}

XmlObject Test::RetriesParameterElement() {
    XmlObject retriesParameter = TaggedElement(xmldef::parameter);
    retriesParameter.SetAttribute(xmldef::name, xmldef::retries);
    retriesParameter.SetAttribute(xmldef::caption, Translate("Retries"));
    retriesParameter.SetAttribute(xmldef::description, Translate("Number of retries if test fails"));
    retriesParameter.SetAttribute(xmldef::type, xmldef::int_x);
    retriesParameter.SetAttribute(xmldef::min, 0);
    // The same limit that RunTries enforces; the default of 1 below likewise matches its fallback.
    retriesParameter.SetAttribute(xmldef::max, maxRetries);
    retriesParameter.SetAttribute(xmldef::defaultValue, 1);
    return retriesParameter;
}

// The run sequence

std::string Test::Run(XmlObject& request) {
    operationCaption.clear();
    superLedRequested = request.GetAttributeValue(xmldef::superLedTest, "0") != "0";
    errorObject = XmlObject();
    if (!device) throw VokError("Device not found", "", "");
    if (IsBlocked()) return Block();
    // Raised only after the IsBlocked check, or the test would find the device busy through its
    // own flag. Being outside the try block, it lasts until the result has been built.
    BusyFlagScope busy(device, LocksDevice());
    loop = DecimalValue(request.GetAttributeValue(xmldef::loop, ""));
    recordNum = DecimalValue(request.GetAttributeValue(xmldef::recordNum, ""));
    // Reset before the mark is installed, so that a cancel left from an earlier run does not stop
    // this one.
    canceled = false;
    RunCancelMark cancelMark(canceled);
    Begin();
    try {
        return RunTries(request);
    } catch (...) {
        // A cancelled thread's unwind must reach the thread library.
        if (IsForeignException()) throw;
        // Handed on as a pointer, so that the sorting by exception type can sit in a method of its
        // own.
        return HandleRunFailure(std::current_exception());
    }
}

std::string Test::RunTries(XmlObject& request) {
    std::string retriesText = request.GetAttributeValue(xmldef::retries, "1");
    // Only text starting with a digit is taken: "3" gives 3, while "", "abc" and "-1" fall back to
    // 1.
    bool numeric = !retriesText.empty() && std::isdigit(static_cast<unsigned char>(retriesText[0]));
    retries = numeric ? DecimalValue(retriesText) : 1;
    // Comes after the parsing, so a ROM test ignores whatever the request asked for.
    if (romTest) retries = 0;
    if (retries < 0 || retries > maxRetries) throw FrontendError(Translate("Parameter outside acceptable range"), "");

    timer.Start();
    DoSetup(request);
    cpu = 0;
    dbgprintf("%s\n", request.GetXmlString().c_str());
    // SetParameters comes before Parse, so that the request is read into this test's own
    // parameters; DirectDoRun keeps the same order.
    SetParameters();
    parameters.Parse(XmlObject(request));

    bool passed = RunTryLoop(request);
    // Stands before the cancel check, so a cancelled run that left the loop normally is cleaned up
    // too.
    DoCleanup(request);
    // A cancel outranks the outcome: a try that passed just as the host cancelled is still
    // reported as canceled.
    if (canceled) return Abort();
    return passed ? Pass() : Fail();
}

bool Test::RunTryLoop(XmlObject& request) {
    bool passed = false;
    // Retries come on top of the first try: 2 retries allow 3 tries, numbered from 1 in
    // currentTry, and a pass ends the loop early.
    for (int i = 0; i <= retries && !passed; ++i) {
        currentTry = i + 1;
        request.SetAttribute(xmldef::currentTry, currentTry);
        // Drops what the failed try wrote, so the result carries the output of the last try only.
        ClearOutput();
        if (canceled) break;
        try {
            // A false return is retried like a VokError, but on the last try it ends as a plain
            // false and not as an exception.
            passed = DoRun(request);
        } catch (const VokError& error) {
            RecordProcessor();
            // A try cut short by the host's cancel fails only as a consequence of it (a
            // recording stopped, a prompt abandoned): the run ends canceled below, last try or not.
            if (i < retries || canceled) continue;
            // The last try's error, as a plain VokError whatever its own kind.
            throw VokError(error);
        } catch (...) {
            // A cancelled thread's unwind must reach the thread library.
            if (!canceled || IsForeignException()) throw;
            // Other kinds of exception are not retried. During a cancel they count as its
            // consequence, and RunTries turns the false return into an abort.
            break;
        }
        RecordProcessor();
    }
    return passed;
}

void Test::RecordProcessor() {
    // Read before the affinity is widened below, since the thread may move to another processor
    // after that.
    cpu = dvmGetCurrentCPU();
    dbgprintf("current test running on CPU %d\n", cpu);
    // A body may have pinned the thread; the next try and the host get every processor back.
    dvmSetTaskAffinity(dvmGetCpuAvailMask());
}

// Rethrows the stored exception just to sort it by type. FrontendError must be caught before
// VokError: it is one itself, as the call to SetErrorObject shows, and the wider handler would
// take it first.
std::string Test::HandleRunFailure(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (FrontendError& error) {
        error.CrossReference("frontEnd", "frontEnd");
        SetErrorObject(error);
        return Fail();
    } catch (VokError& error) {
        if (device)
            error.CrossReference(device->GetClassName(), name);
        else
            error.CrossReference("frontEnd", "frontEnd");
        SetErrorObject(error);
        return Fail();
    } catch (const char* text) {
        // A null pointer can be thrown as const char*, and building a std::string from it would be
        // undefined.
        return HandleError(text ? text : "");
    } catch (const std::string& text) {
        return HandleError(text);
    } catch (const std::exception& error) {
        return HandleError(error.what());
    } catch (...) {
        return HandleError("");
    }
}

// Runs the body once without status, retries, timer or error handling: what DoRun raises goes
// straight to the caller.
bool Test::DirectDoRun(const XmlObject& request) {
    SetParameters();
    parameters.Parse(request);
    return DoRun(request);
}

// Operator prompts

int Test::PromptUser(const std::string& message, const std::string& choice1, const std::string& choice2,
                     const std::string& choice3, const std::string& choice4) {
    // The first choice stays even when empty, while the others are dropped when empty and the rest
    // move up. "Yes", "", "No" shows two buttons, with "No" at index 1 and not 2.
    std::vector<std::string> choices{choice1};
    for (const std::string* choice : {&choice2, &choice3, &choice4})
        if (!choice->empty()) choices.push_back(*choice);
    return PromptUser(message, choices, "button", promptWidth, promptHeight);
}

int Test::PromptUser(const std::string& message, std::vector<std::string>& choices, const std::string& type,
                     const std::string& width, const std::string& height) {
    // Text that is not a number gives 0, and so does an empty answer, which the caller cannot tell
    // from the first button.
    return std::atoi(PromptUserText(message, choices, type, width, height).c_str());
}

std::string Test::PromptUserText(const std::string& message, std::vector<std::string>& choices, const std::string& type,
                                 const std::string& width, const std::string& height) {
    if (!interactive) throw VokError("Invalid Prompt: test is not interactive", "", "");
    std::string text = message;
    if (currentTry >= 2) text += strprintf(" (%s #%d)", Translate("try").c_str(), currentTry);
    std::string deviceCaption = device ? device->GetCaption() : "no device caption";
    std::string deviceName = device ? device->GetName() : "no device name";
    std::string testCaption = caption.empty() ? name : caption;
    prompt->Set(name, deviceName, testCaption, deviceCaption, loop, recordNum, superLedRequested, blankPromptTitle);
    SetStatus(xmldef::waitingForPrompt);
    std::string answer = prompt->PromptUserText(text, choices, type, width, height);
    SetStatus(xmldef::running);
    return answer;
}

// The test owns the returned prompt and deletes it in its destructor, so the caller must not
// delete it or use it after the test is gone.
ConcurrentPrompt* Test::ConcurrentPromptUser(const std::string& message, std::vector<std::string>& choices,
                                             const std::string& type, const std::string& width,
                                             const std::string& height) {
    ConcurrentPrompt* concurrent = new ConcurrentPrompt(this, message, choices, type, width, height);
    concurrentPrompts.push_back(concurrent);
    // Without a thread of its own the prompt is shown here and now, so that the caller's wait
    // for it still ends.
    if (!concurrent->start()) concurrent->go();
    return concurrent;
}

ConcurrentPrompt* Test::startSuperLEDPrompt() {
    SuperLEDPrompt ledTable;
    ledTable.getItems();
    // Taken in table order, since SuperLEDResponseString uses the answer as an index into the same
    // table.
    std::vector<std::string> choices = ledTable.GetCaptions();
    return ConcurrentPromptUser(Translate("Select the device that its LED is blinking"), choices, "button", promptWidth,
                                promptHeight);
}

std::string Test::SuperLEDResponseString(ConcurrentPrompt* concurrent) {
    if (!concurrent) return "";
    SuperLEDPrompt ledTable;
    ledTable.getItems();
    // The answer counts from 0, so 2 names "CDROM Drive".
    int answer = concurrent->GetResult();
    // An answer outside the table (or a prompt that failed) names no device.
    if (answer < 0 || static_cast<std::size_t>(answer) >= ledTable.GetCaptions().size()) return "";
    return ledTable.GetCaptions()[static_cast<std::size_t>(answer)];
}

void Test::SwitchPrompt(Prompt* newPrompt) {
    // Takes ownership of the new prompt. Passing the current one again must change nothing, or the
    // delete below would leave the test holding a destroyed object.
    if (newPrompt == prompt) return;
    delete prompt;
    // Prompts must always have an object to go through.
    prompt = newPrompt ? newPrompt : new Prompt();
}
