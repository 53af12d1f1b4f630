#!/usr/bin/env python3
"""Writes audio/hardware/alsa/AlsaEntryPoints.cpp: one entry point for each alsa-lib and
libsoxr function the component calls, with the header's own signature, forwarding to the
function AlsaLibrary looks up when it is first called.

    scripts/alsa-entry-points.py BUILD_DIR > audio/hardware/alsa/AlsaEntryPoints.cpp

BUILD_DIR is a build that still has the component's objects (build/, say); the functions are the
snd_* and soxr_* symbols they leave undefined, so run it again after adding an ALSA call (the link
of vudozeraze.so names the missing one). The signatures come from clang-14's syntax tree of the
installed headers.
"""
import glob
import json
import subprocess
import sys

HEADERS = "#include <alsa/asoundlib.h>\n#include <soxr.h>\n"


def used_functions(build_dir):
    objects = [o for o in glob.glob(f"{build_dir}/CMakeFiles/rodadev_objects.dir/**/*.o", recursive=True)
               if not o.endswith("AlsaEntryPoints.cpp.o")]
    if not objects:
        sys.exit(f"no component objects under {build_dir}")
    listing = subprocess.run(["nm", "-u", *objects], check=True, capture_output=True, text=True).stdout
    names = {line.split()[-1] for line in listing.splitlines() if line.strip() and not line.endswith(":")}
    return sorted(n for n in names if n.startswith(("snd_", "soxr_")))


def declarations(names):
    tree = subprocess.run(["clang-14", "-x", "c", "-Xclang", "-ast-dump=json", "-fsyntax-only", "-"],
                          input=HEADERS, check=True, capture_output=True, text=True).stdout
    found = {}
    for node in json.loads(tree)["inner"]:
        if node.get("kind") != "FunctionDecl" or node.get("name") not in names or node["name"] in found:
            continue
        if node.get("variadic"):
            sys.exit(f"{node['name']} takes variable arguments, which cannot be forwarded")
        signature = node["type"]["qualType"]
        result = signature[:signature.index("(")].strip()
        parameters = [p["type"]["qualType"] for p in node.get("inner", []) if p.get("kind") == "ParmVarDecl"]
        found[node["name"]] = (result, parameters)
    missing = [n for n in names if n not in found]
    if missing:
        sys.exit("no declaration found for " + ", ".join(missing))
    return found


def unavailable(result):
    if result == "void":
        return None
    if result == "soxr_error_t":
        return "unavailableConverterText"
    if result == "soxr_t":
        return "nullptr"
    if result.startswith("soxr_") and result.endswith("_spec_t"):
        return result + "{}"
    if result == "const char *":
        return "unavailableText"
    if result.endswith("*"):
        return "nullptr"
    if result == "snd_pcm_state_t":
        return "SND_PCM_STATE_DISCONNECTED"
    if result.startswith("unsigned") or result in ("size_t", "snd_seq_tick_time_t"):
        return "0"
    return "-ENOSYS"


def entry_point(name, result, parameters):
    arguments = [f"a{i}" for i in range(len(parameters))]
    declared = ", ".join(f"{t} {a}" for t, a in zip(parameters, arguments))
    passed = ", ".join(arguments)
    lines = [f"{result} {name}({declared}) {{",
             f"    static const auto entry = Entry<decltype(&{name})>(\"{name}\");"]
    fallback = unavailable(result)
    if fallback is None:
        lines.append(f"    if (entry) entry({passed});")
    else:
        lines.append(f"    return entry ? entry({passed}) : {fallback};")
    lines.append("}")
    return "\n".join(lines)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    names = used_functions(sys.argv[1])
    found = declarations(names)
    print("// Written by scripts/alsa-entry-points.py; run it again after adding a call to alsa-lib or")
    print("// libsoxr.")
    print("//")
    print("// The component links neither library: these definitions take the place of the functions it")
    print("// calls and forward to the real ones, found when each is first called. Without the libraries")
    print("// every call fails as the library itself reports a failure (a negative error number, a null")
    print("// pointer), and the ALSA path finds no card.")
    print("// The layout is this script's, as it writes the file:")
    print("// clang-format off")
    print("#include <alsa/asoundlib.h>")
    print("#include <cerrno>")
    print("#include <soxr.h>")
    print("")
    print('#include "audio/hardware/alsa/AlsaLibrary.h"')
    print("")
    print("namespace {")
    print("")
    print('constexpr const char* unavailableText = "alsa-lib is not available";')
    print('constexpr const char* unavailableConverterText = "libsoxr is not available";')
    print("")
    print("template <typename Function>")
    print("Function Entry(const char* name) {")
    print("    return reinterpret_cast<Function>(AlsaLibrary::EntryPoint(name));")
    print("}")
    print("")
    print("}  // namespace")
    print("")
    print('extern "C" {')
    for name in names:
        print("")
        print(entry_point(name, *found[name]))
    print("")
    print('}  // extern "C"')


main()
