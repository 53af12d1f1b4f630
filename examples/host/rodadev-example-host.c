/* A complete diagnostics host for the audio test component, in C99 (it compiles as C++ too):
 *
 *   rodadev-example-host COMPONENT [DEVICE TEST [NAME=VALUE ...]]
 *
 * loads COMPONENT (vudozeraze.so, from `pkg-config --variable=componentdir rodadev`), prints
 * its version and the devices identification finds, and runs TEST of DEVICE with the given
 * parameters, answering every operator prompt with its first button and printing every event.
 * Exit status: 0 when the test passed (or none was asked for), 1 when it did not, 2 when the
 * component cannot be loaded. Build: cc -std=c99 $(pkg-config --cflags --libs rodadev) ...
 */
#define _POSIX_C_SOURCE 200809L
#include <dlfcn.h>
#include <rodadev/rodadev.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The boundary's functions, found by name. */
struct Component {
    RodadevInitializeFunction initialize;
    RodadevUninitializeFunction uninitialize;
    RodadevSetCallbackFunction setCallback;
    RodadevExecuteXMLCommandFunction execute;
    RodadevFreeLastResultFunction freeLastResult;
    RodadevFreeLastResultFunction freeLastCallbackResult;
};

static const char configuration[] = "<config component=\"vudozeraze.so\"/>";

/* A text the component frees: glibc's operator new[], with which the component's array delete
 * pairs, allocates with malloc. */
static char* ComponentText(const char* text) {
    char* copy = (char*)malloc(strlen(text) + 1);
    if (copy) strcpy(copy, text);
    return copy;
}

/* Every event is printed; a prompt (<diagPrompt ...>) is answered with its first button,
 * counted from 0. Anything else needs no reply. */
static char* OnEvent(const char* eventXml) {
    printf("event %s\n", eventXml);
    fflush(stdout);
    if (strncmp(eventXml, "<diagPrompt", strlen("<diagPrompt")) != 0) return NULL;
    return ComponentText("<reply value=\"0\"/>");
}

static int Find(void* library, const char* name, void** entry) {
    *entry = dlsym(library, name);
    if (!*entry) fprintf(stderr, "rodadev-example-host: the component has no %s\n", name);
    return *entry != NULL;
}

static int Load(const char* path, struct Component* component) {
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "rodadev-example-host: cannot load %s: %s\n", path, dlerror());
        return 0;
    }
    /* dlsym hands out object pointers; POSIX guarantees they convert to function pointers. */
    void* entries[6];
    const char* names[6] = {"Initialize",
                            "Uninitialize",
                            "SetCallback",
                            "ExecuteXMLCommand",
                            "FreeLastExecuteXMLCommandResult",
                            "FreeLastSetCallbackResult"};
    for (int i = 0; i < 6; ++i)
        if (!Find(library, names[i], &entries[i])) return 0;
    memcpy(&component->initialize, &entries[0], sizeof entries[0]);
    memcpy(&component->uninitialize, &entries[1], sizeof entries[1]);
    memcpy(&component->setCallback, &entries[2], sizeof entries[2]);
    memcpy(&component->execute, &entries[3], sizeof entries[3]);
    memcpy(&component->freeLastResult, &entries[4], sizeof entries[4]);
    memcpy(&component->freeLastCallbackResult, &entries[5], sizeof entries[5]);
    return 1;
}

/* Sends one command, prints the reply and frees it; returns whether it holds `wanted`. */
static int Command(const struct Component* component, const char* command, const char* wanted) {
    char* reply = component->execute(command);
    int found = reply && wanted && strstr(reply, wanted) != NULL;
    printf("reply %s\n", reply ? reply : "(none)");
    component->freeLastResult();
    return found;
}

/* Appends the first `length` bytes of `text` to `out` (of `size` bytes), XML's special
 * characters escaped when `escaped`; what does not fit is left out. */
static void Append(char* out, size_t size, const char* text, size_t length, int escaped) {
    size_t used = strlen(out);
    for (size_t i = 0; i < length && text[i]; ++i) {
        const char* piece = NULL;
        if (escaped && text[i] == '&') piece = "&amp;";
        if (escaped && text[i] == '<') piece = "&lt;";
        if (escaped && text[i] == '>') piece = "&gt;";
        if (escaped && text[i] == '"') piece = "&quot;";
        size_t pieceLength = piece ? strlen(piece) : 1;
        if (used + pieceLength >= size) break;
        memcpy(out + used, piece ? piece : text + i, pieceLength);
        used += pieceLength;
        out[used] = '\0';
    }
}

static void AppendText(char* out, size_t size, const char* text) { Append(out, size, text, strlen(text), 0); }

/* <runTest device="DEVICE" test="TEST" NAME="VALUE" .../>, the values escaped. */
static void RunCommand(char* out, size_t size, int count, char** arguments) {
    out[0] = '\0';
    AppendText(out, size, "<runTest device=\"");
    Append(out, size, arguments[0], strlen(arguments[0]), 1);
    AppendText(out, size, "\" test=\"");
    Append(out, size, arguments[1], strlen(arguments[1]), 1);
    AppendText(out, size, "\"");
    for (int i = 2; i < count; ++i) {
        const char* equals = strchr(arguments[i], '=');
        if (!equals) continue;
        AppendText(out, size, " ");
        Append(out, size, arguments[i], (size_t)(equals - arguments[i]), 0);
        AppendText(out, size, "=\"");
        Append(out, size, equals + 1, strlen(equals + 1), 1);
        AppendText(out, size, "\"");
    }
    AppendText(out, size, "/>");
}

int main(int argc, char** argv) {
    if (argc != 2 && argc < 4) {
        fprintf(stderr, "usage: rodadev-example-host COMPONENT [DEVICE TEST [NAME=VALUE ...]]\n");
        return 2;
    }
    struct Component component;
    if (!Load(argv[1], &component)) return 2;

    component.initialize(configuration);
    char* status = component.setCallback(OnEvent);
    printf("callback %s\n", status ? status : "(none)");
    component.freeLastCallbackResult();

    Command(&component, "<getDiagVersion/>", NULL);
    Command(&component, "<id/>", NULL);
    int passed = 1;
    if (argc >= 4) {
        char run[4096];
        RunCommand(run, sizeof run, argc - 2, argv + 2);
        passed = Command(&component, run, "currentState=\"passed\"");
    }
    /* Uninitialize takes a configuration too: its "persistentFilename" would save the component. */
    component.uninitialize(configuration);
    return passed ? 0 : 1;
}
