/*
 * Writes an ALSA configuration file into a temporary directory and points ALSA_CONFIG_PATH at it
 * for the life of the object. The constructor remembers the variable's earlier value; the
 * destructor puts it back and drops the configuration alsa-lib has cached. The variable belongs to
 * the whole process, so overlapping objects must end in reverse order of creation.
 */
#include "tests/bench/AlsaBenchConfiguration.h"

#include <alsa/asoundlib.h>
#include <cstdlib>

namespace {

const char* const configurationVariable = "ALSA_CONFIG_PATH";

}  // namespace

// plughw and default wrap the plugin in ALSA's plug type, which converts formats and rates, while
// hw reaches it directly. SUBDEV is accepted in a name but passed on to nothing.
std::string AlsaBenchConfiguration::Text(const std::string& pluginPath) {
    return "ctl.hw {\n"
           "  @args [ CARD ]\n"
           "  @args.CARD { type string default \"0\" }\n"
           "  type hw\n"
           "  card $CARD\n"
           "}\n"
           "seq.default { type hw }\n"
           "pcm_type.rodabench { lib \"" + pluginPath + "\" }\n"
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
    std::string plugins = pluginDirectory.empty() ? std::string(RODADEV_BINARY_DIR) : pluginDirectory;
    path = directory.WriteFile("asound.conf", Text(plugins + "/libasound_module_pcm_rodabench.so"));
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (const char* value = std::getenv(configurationVariable)) {
        hadPrevious = true;
        previous = value;
    }
    setenv(configurationVariable, path.c_str(), 1);
}

AlsaBenchConfiguration::~AlsaBenchConfiguration() {
    // A variable that was unset before is removed again, not left empty.
    if (hadPrevious)
        setenv(configurationVariable, previous.c_str(), 1);
    else
        unsetenv(configurationVariable);
    // The next open reads whichever configuration is named then.
    snd_config_update_free_global();
}
