/*
 * Spreads a fixed table of device kinds over three parallel lists. An index means the same row in
 * each list, and Test.cpp turns the operator's answer back into a caption by that index, so
 * reordering the rows changes what an answer means.
 */
#include "test/SuperLEDPrompt.h"

namespace {

struct LedRow {
    const char* caption;
    const char* picture;
    const char* hotKey;
};

// The host shows the pictures and binds the keys; the order is the order of the buttons.
constexpr LedRow ledTable[] = {
    {"Keyboard", "kbDevice.BMP", "k"},      {"Hard Drive", "HDSCSI.BMP", "h"},
    {"CDROM Drive", "cdrom.BMP", "c"},      {"Floppy Drive", "diskette.BMP", "f"},
    {"Tape Drive", "TAPE.BMP", "t"},        {"Zip Drive", "zipDrive.BMP", "z"},
    {"DVD Drive", "DVD.BMP", "v"},          {"Green Power LED", "PowerLed.BMP", "p"},
    {"Red Power LED", "PowerLed.BMP", "l"}, {"CDRW Drive", "CDRWM.BMP", "r"},
    {"DVDRW Drive", "DVD.BMP", "w"},        {"Combo Drive", "cdrom.BMP", "m"},
};

}  // namespace

void SuperLEDPrompt::getItems() {
    // Without the clearing, a second call would append the 12 rows again.
    captions.clear();
    pictures.clear();
    hotKeys.clear();
    for (const LedRow& row : ledTable) {
        captions.emplace_back(row.caption);
        pictures.emplace_back(row.picture);
        hotKeys.emplace_back(row.hotKey);
    }
}
