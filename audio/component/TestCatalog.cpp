#include "audio/component/TestCatalog.h"

const std::vector<SoundCardTestCreator>& SoundCardTestCreators() {
    static const std::vector<SoundCardTestCreator> creators = {};
    return creators;
}

const std::vector<SpeakerTestCreator>& SpeakerTestCreators() {
    static const std::vector<SpeakerTestCreator> creators = {};
    return creators;
}
