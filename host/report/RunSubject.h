#pragma once
#include <string>

// What a run was about, as the reports name it.
struct RunSubject {
    std::string component;
    std::string device;
    std::string deviceCaption;
    std::string test;
    std::string testCaption;
};
