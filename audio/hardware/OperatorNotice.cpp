#include "audio/hardware/OperatorNotice.h"

#include "common/Translator.h"
#include "common/VokError.h"
#include "core/Exports.h"
#include "core/TestComponent.h"

void NoteForOperator(const std::string& device, const std::string& problem) {
    TestComponent* component = pTestComponent;
    if (!component || !component->GetCallback()) return;
    try {
        component->WriteEventLog(Translate("Sound device") + " " + device, problem);
    } catch (...) {
        // The notice is a courtesy; the test's own result still reaches the host.
    }
}
