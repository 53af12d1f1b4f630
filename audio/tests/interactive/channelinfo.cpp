/*
 * Sets up a channel sequence in one call, overwriting all six fields so that a reused object keeps
 * nothing old.
 */
#include "audio/tests/interactive/channelinfo.h"

void channelinfo::setall(const std::string& newCaption, const std::string& newQuestion, const std::string& newFailure,
                         bool newLeft, bool newRight, bool newEnabled) {
    caption = newCaption;
    question = newQuestion;
    failure = newFailure;
    left = newLeft;
    right = newRight;
    enabled = newEnabled;
}
