/* rodadev: the C boundary of the audio test component vudozeraze.so.
 *
 * A host loads the component with dlopen (it is installed in the `componentdir` that
 * `pkg-config --variable=componentdir rodadev` names) and finds these functions with dlsym; the
 * pointer types below (RodadevInitializeFunction, ...) are theirs. Compiles as C99 and as C++.
 *
 * Order of calls: InitializeTCTranslator (optional), Initialize, SetCallback, then any number
 * of ExecuteXMLCommand, and finally Uninitialize; Initialize may follow again.
 *
 * Ownership: every char* the component returns (ExecuteXMLCommand, SetCallback) belongs to the
 * host until it calls the matching Free... function, which releases the most recent reply of
 * that kind handed to the calling thread (or the most recent of all when that thread has none):
 * free each reply before the next call of the same kind. Texts passed in are only read during
 * the call. The callback's reply becomes the component's, which releases it with C++'s array
 * delete: a C++ host allocates it with new[]; a C host with malloc, which glibc's operator new[]
 * is built on. Never a string literal or a buffer of the host's own.
 *
 * Threads: commands run on the calling thread; a run-test command keeps it until the test ends,
 * and the callback is called on that thread (or on a thread of the component's) while it runs.
 * Only a cancel command may come from a second host thread, or re-entrantly from the callback.
 *
 * No C++ exception leaves any of these functions; a failure is an error element in the reply.
 */
#ifndef RODADEV_RODADEV_H
#define RODADEV_RODADEV_H

/* The component itself marks its definitions for export; a host needs nothing. */
#ifndef RODADEV_API
#define RODADEV_API
#endif

#ifdef __cplusplus
extern "C" {
#else
#include <stdbool.h>
#endif

/* The host's event callback: called with each event as XML ("diagEvent" log entries, progress,
 * operator prompts). Returns a reply the component frees (see above), or NULL; for a prompt the
 * reply is the operator's answer, <reply value="N"/> with N the button counted from 0. */
typedef char* (*RodadevCallback)(const char* eventXml);

/* Creates the component, or reads it back from the configuration's "persistentFilename" when
 * that file exists: <config component="vudozeraze.so" persistentFilename="F" debugEnabled="1"/>.
 * A null or unreadable configuration counts as an empty one. */
RODADEV_API void Initialize(const char* configXml);
/* Saves to the configuration's "persistentFilename" when given, then destroys the component.
 * Takes a configuration, like Initialize; null: destroys without saving. */
RODADEV_API void Uninitialize(const char* configXml);
/* Whether a component exists (between Initialize and Uninitialize). */
RODADEV_API bool IsInitialized(void);
/* Registers the event callback (null removes it); returns a status element, freed with
 * FreeLastSetCallbackResult. */
RODADEV_API char* SetCallback(RodadevCallback callback);
/* Runs one command (<catalog/>, <id/>, <runTest device="D" test="T" NAME="VALUE"/>,
 * <cancelTest device="D" test="T"/>, <getDiagVersion/>, ...); returns its reply, freed with
 * FreeLastExecuteXMLCommandResult. Null only when no memory is left. */
RODADEV_API char* ExecuteXMLCommand(const char* commandXml);
/* Releases the calling thread's most recent command reply; nothing when there is none. */
RODADEV_API void FreeLastExecuteXMLCommandResult(void);
/* Releases the calling thread's most recent callback status; nothing when there is none. */
RODADEV_API void FreeLastSetCallbackResult(void);
/* Binds the message catalogs "sdl", "vmlhw" and "vmosi" under `catalogPath` (LANG/LC_MESSAGES/
 * *.mo); null does nothing. */
RODADEV_API void InitializeTCTranslator(const char* catalogPath);

typedef void (*RodadevInitializeFunction)(const char* configXml);
typedef void (*RodadevUninitializeFunction)(const char* configXml);
typedef bool (*RodadevIsInitializedFunction)(void);
typedef char* (*RodadevSetCallbackFunction)(RodadevCallback callback);
typedef char* (*RodadevExecuteXMLCommandFunction)(const char* commandXml);
typedef void (*RodadevFreeLastResultFunction)(void);
typedef void (*RodadevInitializeTCTranslatorFunction)(const char* catalogPath);

#ifdef __cplusplus
} /* extern "C" */

/* What the component exports with C++ types: a diagnostics host of the same compiler may use
 * them; a C host has no use for them. */
#include <deque>
#include <stack>
#include <string>

class TestComponent;
class DataRepository;

using ResultStack = std::stack<char*, std::deque<char*> >;

extern "C" {
/* The single component object; null while the library is not initialised. */
RODADEV_API extern TestComponent* pTestComponent;
/* Replies handed out and not yet freed, most recent on top. */
RODADEV_API extern ResultStack executeXMLCommandResultStack;
RODADEV_API extern ResultStack setCallbackResultStack;
/* "TarvexVersion 8.3.0.3320A (x86_64)", set when the library is loaded. */
RODADEV_API extern std::string vok_version;
/* The host's data repository, asked for when the component needs one; null: none. */
RODADEV_API void SetDataRepositoryProvider(DataRepository* (*provider)());
/* On factory boot media, leaves "<component file>.failure.version" in the current directory
 * once; elsewhere nothing. */
RODADEV_API void CreateTestComponentFailureLogFile(const std::string& componentFile);
}
#endif

#endif /* RODADEV_RODADEV_H */
