#pragma once
// The interactive tests in-process on the simulated machine: the bench's fakes, and a component
// of the suite's own made the process's one, whose scripted host answers the prompts.
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/Persist.h"
#include "common/XmlObject.h"
#include "core/Exports.h"
#include "tests/harness/BenchFixture.h"
#include "tests/harness/ScriptedHost.h"
#include "simulator/machine/BenchPaths.h"
#include "simulator/machine/TempDirectory.h"
#include "tests/device/BenchComponent.h"

class InteractiveBench : public BenchFixture {
protected:
    void SetUp() override {
        BenchFixture::SetUp();
        component.SetComponentName("rodadev");
        component.SetCallback(ScriptedHost::Callback);
        pTestComponent = &component;
    }
    void TearDown() override { pTestComponent = nullptr; }

    // A run request for `test` on `device` with the attributes given ("retries" 0 unless named).
    static XmlObject Request(const std::string& device, const std::string& test, const std::string& attributes = "") {
        std::string retries = attributes.find("retries=") == std::string::npos ? " retries=\"0\"" : "";
        return XmlObject("<runTest device=\"" + device + "\" test=\"" + test + "\"" + retries + " " + attributes +
                         "/>");
    }

    static std::string ErrorOf(const XmlObject& result) {
        std::vector<XmlObject> errors = result.FindObjects("error");
        return errors.empty() ? "" : errors.front().GetAttributeValue("description", "");
    }

    ScriptedHost host;
    BenchComponent component;
};

// The bytes of a file; empty when it cannot be read.
inline std::vector<unsigned char> FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Writes one object entry for `object` to `path` and reads it back through the class registry.
inline std::unique_ptr<Persistent> SaveAndLoad(const Persistent& object, const std::string& path) {
    {
        optstream out(path.c_str());
        out << &object;
        out.close();
    }
    iptstream in(path.c_str());
    Persistent* loaded = nullptr;
    in >> loaded;
    return std::unique_ptr<Persistent>(loaded);
}
