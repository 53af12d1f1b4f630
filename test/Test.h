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
    Test();
    Test(const std::string& name, Device* device);
    Test(const Test& other);
    Test& operator=(const Test&) = delete;
    ~Test() override;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    // CopyFromPointer, GetRealClassName and CreateCopy belong to each concrete test.

    virtual bool LocksDevice() const { return false; }
    // True when the device's busy flag is set.
    virtual bool IsBlocked() const;
    // The catalog element as text: GetXmlElement() written out.
    virtual std::string GetXmlString();
    virtual void SetParameters() {}
    virtual void DoSetup(const XmlObject& request) { (void)request; }
    virtual void DoCleanup(const XmlObject& request) { (void)request; }
    virtual bool DoRun(const XmlObject& request) = 0;
    // The catalog element itself, for a device to append without writing and reading it back;
    // a test that adds to its catalog entry overrides this.
    virtual XmlObject GetXmlElement();

    // One run from the host's request to the result text (blocked, passed, failed or canceled).
    std::string Run(XmlObject& request);
    // Parameters and body only: no state, retries, busy flag or error handling.
    bool DirectDoRun(const XmlObject& request);

    const std::string& GetName() const { return name; }
    const std::string& GetCaption() const { return caption; }
    const std::string& GetDescription() const { return description; }
    Device* GetDevice() const { return device; }
    int GetLoop() const { return loop; }
    int GetRecordNum() const { return recordNum; }
    int GetRetries() const { return retries; }
    int GetCurrentTry() const { return currentTry; }
    int GetPercentComplete() const { return percentComplete; }
    int GetCpu() const { return cpu; }
    const std::string& GetStatus() const { return currentState; }
    bool IsCanceled() const { return canceled; }
    bool IsInteractive() const { return interactive; }
    bool IsRomTest() const { return romTest; }
    bool IsSuperLedRequested() const { return superLedRequested; }
    // Only marks the test; the run notices at its next check. Safe from any thread.
    void Cancel() { canceled = true; }
    void SetStatus(const std::string& state) { currentState = state; }

    void AddParameter(Parameter* parameter);
    void ClearOutput();
    // percentComplete = done * 100 / total (100 when total is 0), then a diagUpdate event.
    void SetProgress(unsigned int done, unsigned int total);
    void SetOperationCaption(const std::string& text);
    XmlObject CreateEventObject(const std::string& tag) const;
    XmlObject GetTestResult();
    void Begin();
    std::string Pass();
    std::string Fail();
    std::string Abort();
    std::string Block();
    void SetErrorObject(VokError& error);
    std::string HandleError(std::string message);

    // Operator prompts.
    int PromptUser(const std::string& message, const std::string& choice1, const std::string& choice2 = "",
                   const std::string& choice3 = "", const std::string& choice4 = "");
    int PromptUser(const std::string& message, std::vector<std::string>& choices, const std::string& type,
                   const std::string& width, const std::string& height);
    std::string PromptUserText(const std::string& message, std::vector<std::string>& choices, const std::string& type,
                               const std::string& width, const std::string& height);
    ConcurrentPrompt* ConcurrentPromptUser(const std::string& message, std::vector<std::string>& choices,
                                           const std::string& type, const std::string& width,
                                           const std::string& height);
    ConcurrentPrompt* startSuperLEDPrompt();
    std::string SuperLEDResponseString(ConcurrentPrompt* prompt);
    // Deletes the current prompt object and uses `newPrompt` (owned) from now on.
    void SwitchPrompt(Prompt* newPrompt);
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
