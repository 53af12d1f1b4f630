#pragma once
// What the tests of test/ stand on: a device and a component of their own, and a fixture that
// makes the component the process's one, with a host that records every event.
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <utility>
#include <string>
#include <thread>
#include <vector>

#include "common/Translator.h"
#include "common/XmlObject.h"
#include "core/ClassRegistrar.h"
#include "core/Exports.h"
#include "core/TestComponent.h"
#include "device/Device.h"
#include "test/ConcurrentPrompt.h"
#include "tests/harness/ScriptedHost.h"
#include "simulator/machine/TempDirectory.h"

class FixtureDevice : public Device {
public:
    FixtureDevice() : FixtureDevice("fixtureDevice0") {}
    explicit FixtureDevice(const std::string& deviceName) : Device(deviceName, false) { className = "fixtureDevice"; }
    FixtureDevice(const FixtureDevice& other) : Device(other) { className = "fixtureDevice"; }

    void DoID(XmlObject& element, bool catalog) override {
        (void)element;
        (void)catalog;
    }
    void CopyFromPointer(const Persistent* other) override { CopyFromPointerAs(this, other); }
    std::string GetRealClassName() const override { return "RunFixtureDevice"; }
    Persistent* CreateCopy() const override { return new FixtureDevice(*this); }
};

class FixtureComponent : public TestComponent {
public:
    std::string Catalog() override { return ""; }
    std::string ID() override { return ""; }
    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override {
        TestComponent::ReadAndWrite(stream, dir, version);
    }
    void CopyFromPointer(const Persistent* other) override { (void)other; }
    std::string GetRealClassName() const override { return "RunFixtureComponent"; }
    Persistent* CreateCopy() const override { return new FixtureComponent(*this); }
};

// A component with a recording host, installed as pTestComponent for the length of one test.
class ComponentFixture : public ::testing::Test {
protected:
    void SetUp() override {
        component.SetComponentName("rodadev");
        component.SetCallback(ScriptedHost::Callback);
        device.SetCaption("Speakers");
        device.SetDescription("Front speakers");
        pTestComponent = &component;
    }
    void TearDown() override { pTestComponent = nullptr; }

    // The events the host received, each parsed.
    std::vector<XmlObject> EventElements() const {
        std::vector<XmlObject> elements;
        for (const std::string& text : host.Events()) elements.emplace_back(text);
        return elements;
    }

    FixtureComponent component;
    ScriptedHost host;
    FixtureDevice device{"speaker0"};
};

// The names of the element's attributes, in order.
inline std::vector<std::string> AttributeNames(const XmlObject& element) {
    std::vector<std::string> names;
    for (const XmlObject::Attribute& attribute : element.GetAttributes()) names.push_back(attribute.first);
    return names;
}

// Polls the prompt's thread as its test would; false when it has not finished within `limit`.
inline bool WaitUntilFinished(ConcurrentPrompt* prompt, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!prompt->isFinished()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A message catalog "sdl" for the language "xx", built with msgfmt and chosen through LANGUAGE
// (the C.UTF-8 locale honours it), active for the object's lifetime.
class TranslationCatalog {
public:
    explicit TranslationCatalog(std::initializer_list<std::pair<std::string, std::string>> translations) {
        std::filesystem::create_directories(directory.Path() + "/xx/LC_MESSAGES");
        std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n";
        for (const auto& entry : translations)
            po += "\nmsgid \"" + entry.first + "\"\nmsgstr \"" + entry.second + "\"\n";
        std::string source = directory.WriteFile("sdl.po", po);
        std::string command = "msgfmt -o " + directory.Path() + "/xx/LC_MESSAGES/sdl.mo " + source;
        compiled = std::system(command.c_str()) == 0;
        setenv("LANGUAGE", "xx", 1);
        std::setlocale(LC_MESSAGES, "C.UTF-8");
        TranslatorReset();
        TranslatorInitialize(directory.Path(), false);
        TranslatorAddCatalog("sdl");
    }
    ~TranslationCatalog() {
        TranslatorReset();
        std::setlocale(LC_MESSAGES, "C");
        unsetenv("LANGUAGE");
    }
    TranslationCatalog(const TranslationCatalog&) = delete;
    TranslationCatalog& operator=(const TranslationCatalog&) = delete;

    // False when msgfmt failed, and nothing will be translated.
    bool Compiled() const { return compiled; }

private:
    TempDirectory directory;
    bool compiled = false;
};
