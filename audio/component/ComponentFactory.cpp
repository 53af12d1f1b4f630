/*
 * Makes the audio component whatever string is passed, and recognises one by its dynamic type, so
 * a null pointer gives false.
 */
#include "core/ComponentFactory.h"

#include "audio/component/AudioTestComponent.h"

TestComponent* CreateTestComponent(const std::string&) { return new AudioTestComponent(); }

bool IsComponentOfThisLibrary(const TestComponent* component) {
    return dynamic_cast<const AudioTestComponent*>(component) != nullptr;
}
