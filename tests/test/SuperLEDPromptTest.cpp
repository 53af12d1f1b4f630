/*
 * Checks that getItems fills the button table of SuperLEDPrompt on demand and that filling it
 * twice changes nothing in its size. Captions, pictures and hot keys are parallel lists: index 9
 * is "CDRW Drive", "CDRWM.BMP" and "r".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test/SuperLEDPrompt.h"

TEST(SuperLEDPrompt, TableListsTwelveDeviceKindsInButtonOrder) {
    SuperLEDPrompt table;
    EXPECT_TRUE(table.GetCaptions().empty());
    table.getItems();
    const std::vector<std::string> captions = {"Keyboard",      "Hard Drive", "CDROM Drive", "Floppy Drive",
                                               "Tape Drive",    "Zip Drive",  "DVD Drive",   "Green Power LED",
                                               "Red Power LED", "CDRW Drive", "DVDRW Drive", "Combo Drive"};
    const std::vector<std::string> pictures = {"kbDevice.BMP", "HDSCSI.BMP",   "cdrom.BMP", "diskette.BMP",
                                               "TAPE.BMP",     "zipDrive.BMP", "DVD.BMP",   "PowerLed.BMP",
                                               "PowerLed.BMP", "CDRWM.BMP",    "DVD.BMP",   "cdrom.BMP"};
    // Pictures may repeat, but the twelve keys are all distinct; "c" belongs to the CDROM drive,
    // so the other CD kinds use other letters.
    const std::vector<std::string> hotKeys = {"k", "h", "c", "f", "t", "z", "v", "p", "l", "r", "w", "m"};
    EXPECT_EQ(table.GetCaptions(), captions);
    EXPECT_EQ(table.GetPictures(), pictures);
    EXPECT_EQ(table.GetHotKeys(), hotKeys);
}

TEST(SuperLEDPrompt, FillingAgainDoesNotGrowTheTable) {
    SuperLEDPrompt table;
    table.getItems();
    // Appending on the second call would give 24 entries in place of 12.
    table.getItems();
    EXPECT_EQ(table.GetCaptions().size(), 12u);
    EXPECT_EQ(table.GetPictures().size(), 12u);
    EXPECT_EQ(table.GetHotKeys().size(), 12u);
}
