// rodadev-host: loads the audio test component and sends it commands, as a diagnostics host does.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/StringUtils.h"
#include "common/XmlObject.h"
#include "common/xmldef.h"
#include "host/ComponentLibrary.h"

namespace {

constexpr int usageError = 64;

void PrintUsage(std::ostream& out) {
    out << "usage: rodadev-host [--lib PATH] COMMAND\n"
           "  version        ask the component for its diagnostics version\n"
           "  send XML       send one XML command and print the reply\n"
           "options:\n"
           "  --lib PATH     the component library (default: vudozeraze.so next to this program)\n"
           "  -h, --help     this text\n";
}

std::string DefaultLibraryPath() {
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return RODADEV_DEFAULT_LIB;
    std::string path(self, static_cast<std::size_t>(length));
    return path.substr(0, path.find_last_of('/') + 1) + RODADEV_DEFAULT_LIB;
}

// Every event is shown as it arrives; the reply buffer is new[] because the component frees it.
char* PrintEvent(const char* xml) {
    std::cout << "event: " << (xml ? xml : "") << std::endl;
    return stringdup("<reply/>");
}

struct Options {
    std::string library = DefaultLibraryPath();
    std::vector<std::string> words;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "--lib" && i + 1 < argc) options.library = argv[++i];
        else if (word.rfind("--lib=", 0) == 0) options.library = word.substr(6);
        else if (word == "-h" || word == "--help") return false;
        else if (!word.empty() && word[0] == '-' && options.words.empty()) throw std::invalid_argument("unknown option " + word);
        else options.words.push_back(word);
    }
    return true;
}

std::string CommandFor(const std::vector<std::string>& words) {
    if (words.size() == 1 && words[0] == "version") return "<getDiagVersion/>";
    if (words.size() == 2 && words[0] == "send") return words[1];
    throw std::invalid_argument(words.empty() ? "no command given" : "unknown command " + words[0]);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string command;
    try {
        if (!ParseOptions(argc, argv, options)) {
            PrintUsage(std::cout);
            return 0;
        }
        command = CommandFor(options.words);
    } catch (const std::invalid_argument& error) {
        std::cerr << "rodadev-host: " << error.what() << "\n";
        PrintUsage(std::cerr);
        return usageError;
    }
    try {
        ComponentLibrary component(options.library);
        XmlObject config;
        config.SetTag("config");
        config.SetAttribute(xmldef::component, options.library.substr(options.library.find_last_of('/') + 1));
        component.Initialize(config.GetXmlString());
        component.SetCallback(&PrintEvent);
        std::cout << component.Execute(command) << std::endl;
        component.Uninitialize("<config/>");
    } catch (const std::exception& error) {
        std::cerr << "rodadev-host: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
