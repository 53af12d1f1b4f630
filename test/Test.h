#pragma once
#include <atomic>
#include <exception>
#include <sstream>
#include <string>
#include <vector>

#include "common/Persistent.h"
#include "common/TickTimer.h"
#include "common/VokError.h"
#include "common/XmlObject.h"
#include "parameter/ParameterList.h"

class Device;
class Parameter;
class Prompt;
class ConcurrentPrompt;

// Base of every test a device offers: identity, catalog flags, parameters and the state of
// the latest run. Concrete tests set flags and parameters in their constructors and implement
// DoRun, which returns true for a pass and raises VokError for a failure.
class Test : public Persistent {
public:
    // The most retries a run may ask for.
    static constexpr int maxRetries = 5;
    // The size every operator prompt asks the host for.
    static constexpr char promptWidth[] = "500";
    static constexpr char promptHeight[] = "200";

    // No name and no device: for reading back from a file.
    Test();
    // A test of `device` (not owned; null makes every run raise "Device not found").
    Test(const std::string& name, Device* device);
    // The same test on the same device, with a prompt object of its own and no open prompts.
    Test(const Test& other);
    Test& operator=(const Test&) = delete;
    // Deletes the prompt object and every concurrent prompt, ending their threads first.
    ~Test() override;

    // Name, device reference and run state; a damaged stream raises the stream's VokError.
    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    // CopyFromPointer, GetRealClassName and CreateCopy belong to each concrete test.

    // Whether a run holds the device's busy flag; false unless the test says so.
    virtual bool LocksDevice() const { return false; }
    // True when the device's busy flag is set; false without a device.
    virtual bool IsBlocked() const;
    // The catalog element as text: GetXmlElement() written out; a test without parameters still
    // lists the built-in retry count.
    virtual std::string GetXmlString();
    // Sets captions, flags and parameters up; nothing here.
    virtual void SetParameters() {}
    // Before and after the tries; nothing here, a test's own may raise VokError to fail the run.
    virtual void DoSetup(const XmlObject& request) { (void)request; }
    virtual void DoCleanup(const XmlObject& request) { (void)request; }
    // One try's body: true for a pass, false or a raised VokError for a failure.
    virtual bool DoRun(const XmlObject& request) = 0;
    // The catalog element itself, for a device to append without writing and reading it back;
    // a test that adds to its catalog entry overrides this.
    virtual XmlObject GetXmlElement();

    // One run from the host's request to the result text (blocked, passed, failed or canceled);
    // raises "Device not found" without a device, anything else becomes a failed result.
    std::string Run(XmlObject& request);
    // Parameters and body only: no state, retries, busy flag or error handling; passes on what
    // the body raises.
    bool DirectDoRun(const XmlObject& request);

    // Identity as set up; empty texts until SetParameters has run.
    const std::string& GetName() const { return name; }
    const std::string& GetCaption() const { return caption; }
    const std::string& GetDescription() const { return description; }
    // Null for a test on no device.
    Device* GetDevice() const { return device; }
    // The latest run's numbers as the host sent them; 0 before any run.
    int GetLoop() const { return loop; }
    int GetRecordNum() const { return recordNum; }
    // The latest run's retry count (1 for text that is not a number, 0 for a ROM test); 0 before any run.
    int GetRetries() const { return retries; }
    // 0 before the first try.
    int GetCurrentTry() const { return currentTry; }
    // 0 to 100; 0 before any run.
    int GetPercentComplete() const { return percentComplete; }
    // The processor the latest body ran on; 0 before any run.
    int GetCpu() const { return cpu; }
    // The latest state word; empty before any run.
    const std::string& GetStatus() const { return currentState; }
    // True once Cancel was called during this run; cleared when the next run starts.
    bool IsCanceled() const { return canceled; }
    // The catalog flags as SetParameters left them; false until set.
    bool IsInteractive() const { return interactive; }
    bool IsRomTest() const { return romTest; }
    // Whether the latest request asked for the super LED test; false before any run.
    bool IsSuperLedRequested() const { return superLedRequested; }
    // Only marks the test; the run notices at its next check. Safe from any thread.
    void Cancel() { canceled = true; }
    // Takes any word; the next event reports it.
    void SetStatus(const std::string& state) { currentState = state; }

    // Lists the parameter (not owned) once; null or one already listed is ignored.
    void AddParameter(Parameter* parameter);
    // Empties the text the result's output element carries.
    void ClearOutput();
    // percentComplete = done * 100 / total (100 when total is 0), then a diagUpdate event
    // (none without a component; a missing callback raises).
    void SetProgress(unsigned int done, unsigned int total);
    // Sets the caption and sends a diagUpdate event, as SetProgress does.
    void SetOperationCaption(const std::string& text);
    // An event element `tag` with the test's names and state; no device attribute without a device.
    XmlObject CreateEventObject(const std::string& tag) const;
    // The result element with the output (then emptied) and the error element, when one was set.
    XmlObject GetTestResult();
    // State "running" at 0 percent, sent as SetProgress sends it.
    void Begin();
    // The result text with the end state; Fail adds "Missing Error Description" when no error
    // was set, Block empties the output.
    std::string Pass();
    std::string Fail();
    std::string Abort();
    std::string Block();
    // Keeps the error's element for the result, with the device's description (when it has one)
    // and the processor note added to its content.
    void SetErrorObject(VokError& error);
    // A failed result with the internal error (internalErrorDescription) naming the device
    // (when there is one), the test and `message`.
    std::string HandleError(std::string message);

    // Operator prompts. The chosen button's number, as the host answered it; atoi's 0 for an
    // answer that is not a number. Raise "Invalid Prompt: test is not interactive" for a test
    // that is not interactive, and "Invalid prompt reply" for a reply that is not XML.
    int PromptUser(const std::string& message, const std::string& choice1, const std::string& choice2 = "",
                   const std::string& choice3 = "", const std::string& choice4 = "");
    int PromptUser(const std::string& message, std::vector<std::string>& choices, const std::string& type,
                   const std::string& width, const std::string& height);
    // The answer's text; "" without a component or when the host's reply is empty.
    std::string PromptUserText(const std::string& message, std::vector<std::string>& choices, const std::string& type,
                               const std::string& width, const std::string& height);
    // A prompt (owned by the test) shown on a thread of its own, or at once on this thread when
    // no thread can start; its failure is kept in the prompt, not raised.
    ConcurrentPrompt* ConcurrentPromptUser(const std::string& message, std::vector<std::string>& choices,
                                           const std::string& type, const std::string& width,
                                           const std::string& height);
    // The LED table's choices as a concurrent prompt, as ConcurrentPromptUser shows it.
    ConcurrentPrompt* startSuperLEDPrompt();
    // The caption of the LED chosen; "" for a null prompt, a failed one or an answer outside
    // the table.
    std::string SuperLEDResponseString(ConcurrentPrompt* prompt);
    // Deletes the current prompt object and uses `newPrompt` (owned) from now on; null puts a
    // fresh plain prompt in its place.
    void SwitchPrompt(Prompt* newPrompt);
    // Never null.
    Prompt* GetPrompt() const { return prompt; }

protected:
    // Sends the text of CreateEventObject(diagUpdate) to the host, when there is a component.
    void SendUpdate();
    // Steps of Run: the retry count, set-up, parameters, the tries and clean-up.
    std::string RunTries(XmlObject& request);
    // True when the last try passed; raises the last try's VokError.
    bool RunTryLoop(XmlObject& request);
    // Notes the processor the body ran on and lets the thread run on every processor again.
    void RecordProcessor();
    // The failed result for whatever a run raised.
    std::string HandleRunFailure(std::exception_ptr failure);
    // The built-in retry count of the catalog element.
    static XmlObject RetriesParameterElement();

    std::string name;
    Device* device = nullptr;
    // Also read by the host's cancel command on another thread, for its reply.
    std::atomic<int> loop{0};
    std::atomic<int> recordNum{0};
    // Written by the host's cancel command on another thread.
    std::atomic<bool> canceled{false};
    int retries = 0;
    int currentTry = 0;
    std::string caption;
    std::string description;
    std::string currentState;
    int percentComplete = 0;
    std::ostringstream output;
    XmlObject errorObject;
    std::string operationCaption;
    int cpu = 0;
    bool interactive = false;
    bool requiresMedia = false;
    bool requiresEquipment = false;
    bool requiresWindow = false;
    bool quick = false;
    bool complete = false;
    bool localOnly = false;
    bool singleThread = false;
    bool fieldtest = false;
    bool destructive = false;
    bool runMeNow = false;
    bool romTest = false;
    int disableUITime = 0;
    bool blankPromptTitle = false;
    std::string unavailable;
    Prompt* prompt = nullptr;
    std::vector<ConcurrentPrompt*> concurrentPrompts;
    ParameterList parameters;
    bool superLedRequested = false;
    TickTimer timer;
};
