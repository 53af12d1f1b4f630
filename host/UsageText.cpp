/*
 * Supplies the host's help, the list of bench faults and the program's version line. PrintUsage
 * writes fixed text, the commands and then the options, while PrintBenchFaults asks the bench
 * plugin for its entries and so needs the plugin installed. Nothing is kept between calls, and the
 * stream is neither flushed nor checked here. The fixed text repeats names, ranges and defaults
 * that other code carries out, so a change to an option there has to be made here as well.
 */
#include "host/UsageText.h"

#include <string>

#include "host/BenchPlugin.h"
#include "host/HostPaths.h"
#include "host/UsageError.h"

namespace {

void PrintCommands(std::ostream& out) {
    // The adjacent literals are one string to the compiler, so each line brings its own \n and no
    // comma or << stands between them. Descriptions start after 27 characters: "catalog" is two
    // spaces, seven letters and 18 spaces. An entry too long for that, such as run with its
    // arguments, has its description on the next line instead.
    out << "usage: rodadev-host [OPTIONS] COMMAND [ARGUMENTS]\n"
           "\n"
           "Loads the audio test component and drives it as a diagnostics host does.\n"
           "\n"
           "commands:\n"
           "  catalog                  every device kind the component knows, with its tests\n"
           "  identify                 the devices found on this machine, with their tests\n"
           "  run DEVICE TEST [NAME=VALUE ...]\n"
           "                           identify, then run TEST on DEVICE with those parameters\n"
           "  diagnose DEVICE          identify, then run the device's diagnoses\n"
           "  send XML [XML ...]       send commands as they are and print the raw replies\n"
           "  version                  the component's diagnostics version\n"
           "  analyse FILE.wav         a recording's tone per channel: frequency, level (dBFS),\n"
           "                           THD+N, SNR and noise floor, balance, and each glitch\n"
           "                           (dropout, click, burst, discontinuity) with its time\n"
           "  latency                  the round-trip latency of the loop on the ALSA device\n"
           "                           --device (default: \"default\"), in frames and ms at the\n"
           "                           device's rate, by the phase of 13 sines: five readings and\n"
           "                           their spread; \"no signal\" (exit status 1) when nothing came\n"
           "                           back, and an inverted loop said so\n";
}

void PrintOptions(std::ostream& out) {
    // The leading \n is the blank line between the commands and this block. Some names stand in
    // more than one group with different meanings: --device defaults to the card discovery finds,
    // but to "default" under latency; --json receives a run's results, while for analyse and
    // latency it replaces the printed text and takes - for standard output. The --bench options go
    // with --simulate, and of these --bench-player-gap wants the OSS machine and --bench-layout
    // wants --backend alsa. An edit to one entry needs a look at its namesakes.
    out << "\n"
           "options:\n"
           "  --lib PATH               the component library (default: vudozeraze.so beside this\n"
           "                           program, else the installed one in ../lib/rodadev)\n"
           "  --media DIR              run in DIR, where the tests find their sound files\n"
           "                           (default: the build's media directory beside this program,\n"
           "                           else the installed ../share/rodadev/media, run from a\n"
           "                           directory of the host's own, else the current directory)\n"
           "  --catalogs DIR           message catalogs (DIR/LANG/LC_MESSAGES/*.mo); the language\n"
           "                           comes from LANGUAGE, LC_ALL, LC_MESSAGES or LANG\n"
           "  --persist FILE           restore the component from FILE and save it there at the end\n"
           "  --debug                  the component's debug output on standard error\n"
           "  --backend oss|alsa       reach the sound card through OSS (/dev/mixer) or ALSA only\n"
           "                           (default: OSS when /dev/mixer exists, else ALSA); with\n"
           "                           --simulate alsa, a machine with an ALSA card and no /dev/mixer\n"
           "  --device NAME            the ALSA device to test through, mixer and sound alike\n"
           "                           (\"default\", \"pipewire\", \"pulse\", \"hw:1\",\n"
           "                           \"plughw:CARD=Headset\"; default: the card discovery finds)\n"
           "  --xml                    print the component's raw reply instead of a listing\n"
           "  --brief                  catalog and identify: devices and test names only\n"
           "  -v, --verbose            also print every event as the component sends it\n"
           "  --simulate               run on the simulated bench instead of this machine's hardware\n"
           "                           (rodadev-bench.so beside the component)\n"
           "  --bench-log FILE         with --simulate: write what the simulated hardware saw\n"
           "  --bench-driver NAME      with --simulate: the driver name the simulated mixer reports\n"
           "                           (the ALSA card's mixer name with --backend alsa; an empty\n"
           "                           NAME: none, so no sound card is found)\n"
           "  --bench-fault NAME       with --simulate: put a fault into the loopback station\n"
           "                           (repeatable; --bench-fault help lists them)\n"
           "  --bench-player-gap       with --simulate on the OSS machine: recordings hear the\n"
           "                           player's measured start-up gap, silence before its tone\n"
           "  --bench-layout FILE      with --simulate --backend alsa: the card is a real machine's,\n"
           "                           from its amixer dump (a mixer layout file)\n"
           "  --version                this program's version, then the component's diagnostics\n"
           "                           version (the version command's line)\n"
           "  -h, --help               this text\n"
           "\n"
           "run options:\n"
           "  --answer N               answer the next prompt with choice N (1 is the first);\n"
           "                           repeat it for later prompts; the rest are asked for\n"
           "  --retries N              tries after a failed one (0 to 5; the component's default is 1)\n"
           "  --loop N                 run the test N times\n"
           "  --junit FILE             write the results as a JUnit testsuite\n"
           "  --json FILE              write the results as JSON\n"
           "  --keep-recordings DIR    copy each recording into DIR as DEVICE-TEST-LOOP-TRY-N.wav\n"
           "  --report FILE            write the runs, their levels against the limits and the\n"
           "                           recordings' waveforms and spectra as one HTML page\n"
           "  --max-thdn DB            fail a passed run when a recording's THD+N is above DB\n"
           "  --max-glitches N         fail a passed run whose recordings show more than N glitches\n"
           "  --max-latency MS         fail a passed run whose files carry a latency above MS\n"
           "\n"
           "analyse options:\n"
           "  --frequency F            the tone's frequency in Hz (default: the strongest tone)\n"
           "  --json FILE              write the analysis as JSON into FILE (- for standard output)\n"
           "                           instead of printing it as text\n"
           "\n"
           "latency options:\n"
           "  --device NAME            the ALSA device whose output is looped to its input\n"
           "                           (default: \"default\")\n"
           "  --json FILE              write the latency as JSON into FILE (- for standard output)\n"
           "                           instead of printing it as text\n"
           "\n"
           "Ctrl-C during a run cancels the test; a second Ctrl-C quits at once.\n"
           "exit status: 0 passed, 1 failed, 2 canceled or blocked, 64 usage error\n";
}

}  // namespace

void PrintBenchFaults(std::ostream& out) {
    out << "faults of the simulated loopback station (--simulate --bench-fault NAME):\n";
    // Without the plugin file there is nothing to ask for the list. UsageError carries its message
    // to the operator as the one line shown, so it names both the path looked for and the package
    // that brings it.
    if (!IsRegularFile(BenchPluginPath()))
        throw UsageError("--bench-fault help needs the simulated bench, which is not installed (" + BenchPluginPath() +
                         ": the rodadev-bench package)");
    // The entries come from the plugin at run time, so a fault added there appears here without an
    // edit to this text, in the order the plugin gives.
    for (const BenchFault& fault : BenchPluginFaults()) {
        const std::string& name = fault.name;
        // Pads the name to 19 characters, so descriptions start after 21 with the indent: a name
        // of 7 gets 12 spaces, one of 18 gets 1. From 19 on, one space is given outright; for a
        // name of 20, 19 - 20 would wrap round to a huge unsigned count and the string constructor
        // would throw.
        out << "  " << name << std::string(name.size() < 19 ? 19 - name.size() : 1, ' ') << fault.description << "\n";
    }
}

// The literal is made a std::string first because two string literals cannot be joined with +. The
// result carries no line end, so a caller that prints it has to add one.
std::string HostVersionLine() { return std::string("rodadev-host ") + RODADEV_HOST_VERSION; }

void PrintUsage(std::ostream& out) {
    PrintCommands(out);
    PrintOptions(out);
}
