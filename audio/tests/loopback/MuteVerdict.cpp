/*
 * Words the caption and reaches the verdict in one pass, so the caption is complete on a fail as
 * well as on a pass.
 */
#include "audio/tests/loopback/MuteVerdict.h"

#include "common/StringUtils.h"
#include "common/Translator.h"

namespace loopbacksteps {

namespace {

// A NaN level counts as heard, because its comparison is false before the negation.
bool Heard(long double level, int limitdB) { return !(limitdB > level); }

std::string MeasuredText(const MuteLevels& levels) {
    if (!levels.stereo) return strprintf(": measured %3.2f", static_cast<double>(levels.left));
    return strprintf(": measured (L)%3.2f (R)%3.2f", static_cast<double>(levels.left),
                     static_cast<double>(levels.right));
}

}  // namespace

bool JudgeMuteLevels(const MuteLevels& levels, bool expectMuted, int limitdB, std::string& caption) {
    caption = Translate("dB") + MeasuredText(levels) + ", expected ";
    bool passed = true;
    if (expectMuted) {
        caption += "< ";
        // The right level counts only in stereo: with limit 60, levels of 12 left and 75 right
        // fail in stereo but pass in mono.
        passed = !Heard(levels.left, limitdB) && !(levels.stereo && Heard(levels.right, limitdB));
    } else {
        caption += "> ";
        passed = Heard(levels.left, limitdB) && !(levels.stereo && !Heard(levels.right, limitdB));
    }
    caption += strprintf("%d", limitdB);
    return passed;
}

}  // namespace loopbacksteps
