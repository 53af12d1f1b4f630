#include "simulator/alsa/AlsaBenchConfiguration.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

const char* const configurationVariable = "ALSA_CONFIG_PATH";
const char* const benchPathPrefix = "/tmp/rodadev-alsa-bench-";

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// A bench process is one that runs under umockdev's preload library; a configuration path
// inherited from the bench process that started this one is replaced by this process's own.
struct BenchConfigurationPath {
    BenchConfigurationPath() {
        const char* preload = std::getenv("LD_PRELOAD");
        if (!preload || !std::strstr(preload, "libumockdev-preload")) return;
        const char* current = std::getenv(configurationVariable);
        if (current && !StartsWith(current, benchPathPrefix)) return;
        std::string path = benchPathPrefix + std::to_string(::getpid()) + ".conf";
        setenv(configurationVariable, path.c_str(), 1);
    }
};

const BenchConfigurationPath benchConfigurationPath;

}  // namespace

std::string AlsaBenchConfiguration::Text(const std::string& pluginPath) {
    return "ctl.hw {\n"
           "  @args [ CARD ]\n"
           "  @args.CARD { type string default \"0\" }\n"
           "  type hw\n"
           "  card $CARD\n"
           "}\n"
           "seq.default { type hw }\n"
           "pcm_type.rodabench { lib \"" +
           pluginPath +
           "\" }\n"
           "pcm.hw {\n"
           "  @args [ CARD DEV SUBDEV ]\n"
           "  @args.CARD { type string default \"0\" }\n"
           "  @args.DEV { type integer default 0 }\n"
           "  @args.SUBDEV { type integer default -1 }\n"
           "  type rodabench\n"
           "  card $CARD\n"
           "  device $DEV\n"
           "}\n"
           "pcm.plughw {\n"
           "  @args [ CARD DEV SUBDEV ]\n"
           "  @args.CARD { type string default \"0\" }\n"
           "  @args.DEV { type integer default 0 }\n"
           "  @args.SUBDEV { type integer default -1 }\n"
           "  type plug\n"
           "  slave.pcm { type rodabench card $CARD device $DEV }\n"
           "}\n"
           "pcm.default {\n"
           "  type plug\n"
           "  slave.pcm { type rodabench card \"default\" device 0 }\n"
           "}\n";
}

AlsaBenchConfiguration::AlsaBenchConfiguration(const std::string& pluginDirectory) {
    const char* named = std::getenv(configurationVariable);
    if (!named || !StartsWith(named, benchPathPrefix))
        throw std::runtime_error("the ALSA bench needs umockdev's preload library from the start (ALSA_CONFIG_PATH)");
    path = named;
    std::string plugins = pluginDirectory.empty() ? std::string(RODADEV_BINARY_DIR) : pluginDirectory;
    std::ofstream out(path, std::ios::trunc);
    out << Text(plugins + "/libasound_module_pcm_rodabench.so");
    if (!out.flush()) throw std::runtime_error("cannot write the ALSA bench configuration " + path);
}

AlsaBenchConfiguration::~AlsaBenchConfiguration() {
    // alsa-lib notices at its next open that the file is gone. Its cache is not freed here:
    // that would unload the bench's plugin while umockdev's threads may still be winding down.
    std::remove(path.c_str());
}
