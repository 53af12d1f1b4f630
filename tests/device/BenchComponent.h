#pragma once
// A component of the test suite's own, made the process's one for the length of a test, with a
// host that records every event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/XmlObject.h"
#include "core/Exports.h"
#include "core/TestComponent.h"
#include "tests/harness/ScriptedHost.h"

class BenchComponent : public TestComponent {
public:
    std::string Catalog() override { return ""; }
    std::string ID() override { return ""; }
    void CopyFromPointer(const Persistent* other) override { (void)other; }
    std::string GetRealClassName() const override { return "BenchComponent"; }
    Persistent* CreateCopy() const override { return new BenchComponent(*this); }
    void SetCatalogInProcess(bool flag) { catalogInProcess = flag; }
};

class WithBenchComponent : public ::testing::Test {
protected:
    void SetUp() override {
        component.SetComponentName("rodadev");
        component.SetCallback(ScriptedHost::Callback);
        pTestComponent = &component;
    }
    void TearDown() override { pTestComponent = nullptr; }

    // The events with that tag, parsed, in the order the host received them.
    std::vector<XmlObject> Events(const std::string& tag) const {
        std::vector<XmlObject> elements;
        for (const std::string& text : host.EventsTagged(tag)) elements.emplace_back(text);
        return elements;
    }

    ScriptedHost host;
    BenchComponent component;
};

// The names of the element's attributes, in order.
inline std::vector<std::string> AttributeNamesOf(const XmlObject& element) {
    std::vector<std::string> names;
    for (const XmlObject::Attribute& attribute : element.GetAttributes()) names.push_back(attribute.first);
    return names;
}

// The tags of the element's children, in order.
inline std::vector<std::string> ChildTagsOf(const XmlObject& element) {
    std::vector<std::string> tags;
    for (const XmlObject& child : element.GetObjects()) tags.push_back(child.GetTag());
    return tags;
}
