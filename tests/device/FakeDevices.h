/*
 * Supplies fakes that let a test steer device code from outside and see afterwards what was
 * called. A test sets a flag, a text or a std::function member; the overridden method runs it when
 * the code under test gets there, and public counters record the calls. CreateCopy,
 * CopyFromPointer and GetRealClassName are written out in each class so that the fakes can be
 * copied, saved and loaded like other persistent objects.
 */
#pragma once
// A device, a test and a diagnosis of the test suite's own, each doing what a test tells it.
#include <functional>
#include <string>

#include "common/VokError.h"
#include "common/XmlObject.h"
#include "common/xmldef.h"
#include "core/ClassRegistrar.h"
#include "device/Device.h"
#include "test/Diagnosis.h"
#include "test/Test.h"

// Counts the hardware bracket and can fail in any step of identification.
class BenchDevice : public Device {
public:
    BenchDevice() = default;
    // With numbered left at true the name may change on construction: "card7" can become "card0".
    // Pass false when a test depends on the exact name.
    explicit BenchDevice(const std::string& deviceName, bool numbered = true) : Device(deviceName, numbered) {}

    // Passing this with its own static type makes the helper accept only another BenchDevice.
    void CopyFromPointer(const Persistent* other) override { CopyFromPointerAs(this, other); }
    std::string GetRealClassName() const override { return "BenchDevice"; }
    Persistent* CreateCopy() const override { return new BenchDevice(*this); }
    std::string GetClassName() const override { return "benchDevice"; }

    void Initialize() override {
        // Counted before the throw, so a failed attempt shows up in the count as well.
        ++initializeCalls;
        if (failInitialize) throw VokError("Bench hardware busy", "initialize", "");
    }
    void Uninitialize() override { ++uninitializeCalls; }
    void DoID(XmlObject& element, bool catalog) override {
        catalogSeen = catalog;
        element.SetAttribute("bench", "1");
        // Runs last, so even when the hook throws, catalogSeen and the "bench" attribute are
        // already set.
        if (onID) onID(element);
    }

    int initializeCalls = 0;
    int uninitializeCalls = 0;
    bool failInitialize = false;
    bool catalogSeen = false;
    std::function<void(XmlObject&)> onID;
};

// A test whose body runs `body` (a pass when there is none).
class BenchTest : public Test {
public:
    BenchTest() = default;
    BenchTest(const std::string& testName, Device* testDevice, const std::string& testCaption = "")
        : Test(testName, testDevice) {
        caption = testCaption;
    }
    // Written by hand so that setParameterCalls starts at 0 in a copy. A new member that should be
    // copied has to be added here.
    BenchTest(const BenchTest& other) : Test(other), body(other.body) {}
    ~BenchTest() override { ++destroyed; }

    void CopyFromPointer(const Persistent* other) override { CopyFromPointerAs(this, other); }
    std::string GetRealClassName() const override { return "BenchTest"; }
    Persistent* CreateCopy() const override { return new BenchTest(*this); }
    void SetParameters() override { ++setParameterCalls; }
    // Without a body the test passes.
    bool DoRun(const XmlObject& request) override { return body ? body(request) : true; }

    std::function<bool(const XmlObject&)> body;
    int setParameterCalls = 0;
    // Every BenchTest destroyed in this process.
    static int destroyed;
};

// A diagnosis whose body runs `body`; `state` (when not empty) becomes the result's currentState.
class BenchDiagnosis : public Diagnosis {
public:
    BenchDiagnosis() = default;
    BenchDiagnosis(const std::string& diagnosisName, Device* examined, const std::string& state = "")
        : Diagnosis(diagnosisName, examined), state(state) {}

    void CopyFromPointer(const Persistent* other) override { CopyFromPointerAs(this, other); }
    std::string GetRealClassName() const override { return "BenchDiagnosis"; }
    Persistent* CreateCopy() const override { return new BenchDiagnosis(*this); }
    bool DoDiagnosis(XmlObject& request, XmlObject& result) override {
        ++runs;
        if (body) body(*this, request, result);
        // Comes after the body, so a state that is not empty replaces any currentState the body
        // has set.
        if (!state.empty()) result.SetAttribute(xmldef::currentState, state);
        return true;
    }

    void SetCaption(const std::string& text) { caption = text; }
    void SetDescription(const std::string& text) { description = text; }
    // The flag itself is inherited from Diagnosis; these two functions only open it to the tests.
    bool Flag() const { return flag; }
    void SetFlag(bool value) { flag = value; }

    std::string state;
    std::function<void(BenchDiagnosis&, XmlObject&, XmlObject&)> body;
    int runs = 0;
};
