#pragma once
// What the tests of the loopback measurement tests share besides the bench: the joining of
// expected log lines, a test whose measured levels come from a script, and test names made
// from a table row's label.
#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <string>
#include <vector>

// `first` followed by `second`.
inline std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The loopback test `Base` with its levels scripted: each call of CalculateSignalPower (whose
// arguments before the result are `Arguments`) is shown to Noted and takes the next level of
// `levels`; the test's own analysis runs once the script has run out.
template <class Base, class... Arguments>
class ScriptedLevels : public Base {
public:
    using Base::Base;

    void CalculateSignalPower(Arguments... arguments, long double* result) override {
        Noted(arguments...);
        if (levels.empty()) return Base::CalculateSignalPower(arguments..., result);
        *result = levels.front();
        levels.pop_front();
    }

    std::deque<long double> levels;

protected:
    // What a test's tests want to know of each call; nothing by default.
    virtual void Noted(Arguments...) {}
};

// A GoogleTest name from a row's `label`: letters and digits kept, anything else an underscore.
struct LabelAsTestName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        std::string name;
        for (const char* c = info.param.label; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    }
};
