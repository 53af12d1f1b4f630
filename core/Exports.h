#pragma once
// The component's C boundary. A host loads vudozeraze.so, and calls, in this order:
//   InitializeTCTranslator (optional), Initialize, SetCallback, then any number of
//   ExecuteXMLCommand, and finally Uninitialize.
// Ownership: every char* returned by ExecuteXMLCommand or SetCallback belongs to the host until
// it calls the matching Free... function, which releases the most recent reply of that kind
// (a stack) handed to the calling thread, or the most recent one of all when that thread has
// none. A host that frees each reply before its next call of the same kind always frees the
// right one, also when it cancels a run from a second thread. Texts passed in are only read
// during the call. The callback's reply must be
// allocated with new[]; the component releases it with delete[].
// No C++ exception leaves any of these functions.
#include <deque>
#include <stack>
#include <string>

class TestComponent;
class DataRepository;

#define VOK_EXPORT __attribute__((visibility("default")))

using ResultStack = std::stack<char*, std::deque<char*> >;

// The reply to calls that need a component while there is none: the
// "Uninitialized Test Component" error element.
std::string UninitializedTCException();

extern "C" {
// The single component object; null while the library is not initialised.
VOK_EXPORT extern TestComponent* pTestComponent;
// Replies handed out and not yet freed, most recent on top.
VOK_EXPORT extern ResultStack executeXMLCommandResultStack;
VOK_EXPORT extern ResultStack setCallbackResultStack;
// "TarvexVersion 8.3.0.3320A (x86_64)", set at load.
VOK_EXPORT extern std::string vok_version;

// Creates the component, or reads it back from "persistentFilename" when that file exists.
// A null or unreadable configuration counts as an empty one.
VOK_EXPORT void Initialize(const char* configXml);
// Saves to "persistentFilename" when given, then destroys the component. Null: no save.
VOK_EXPORT void Uninitialize(const char* configXml);
VOK_EXPORT bool IsInitialized(void);
// Registers (null: removes) the event callback; the reply is freed with FreeLastSetCallbackResult.
VOK_EXPORT char* SetCallback(char* (*callback)(const char*));
// One XML command; the reply is freed with FreeLastExecuteXMLCommandResult.
VOK_EXPORT char* ExecuteXMLCommand(const char* commandXml);
VOK_EXPORT void FreeLastExecuteXMLCommandResult(void);
VOK_EXPORT void FreeLastSetCallbackResult(void);
// Binds the catalogs "sdl", "vmlhw" and "vmosi" under `catalogPath`; null does nothing.
VOK_EXPORT void InitializeTCTranslator(const char* catalogPath);
VOK_EXPORT void SetDataRepositoryProvider(DataRepository* (*provider)());
// On factory boot media, leaves "<component file>.failure.version" in the current directory once.
VOK_EXPORT void CreateTestComponentFailureLogFile(const std::string& componentFile);
}
