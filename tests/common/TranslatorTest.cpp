#include "common/Translator.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "simulator/machine/TempDirectory.h"

namespace {

// Builds message catalogs with msgfmt and a German locale with localedef, both in a scratch
// directory, so the test needs nothing installed beyond the tools.
class Translator : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(catalogs() + "/de/LC_MESSAGES");
        Compile("sdl", "msgid \"Success\"\nmsgstr \"Erfolg\"\n\nmsgid \"Error\"\nmsgstr \"Fehler aus sdl\"\n");
        Compile("rodadev", "msgid \"Error\"\nmsgstr \"Fehler\"\n\nmsgid \"Multimedia\"\nmsgstr \"Multimedia-Gerät\"\n");
        std::string locales = directory.Path() + "/locales";
        std::filesystem::create_directories(locales);
        ASSERT_EQ(Run("localedef -i de_DE -f UTF-8 " + locales + "/de_DE.UTF-8 2>/dev/null; test -d " + locales +
                      "/de_DE.UTF-8"),
                  0);
        setenv("LOCPATH", locales.c_str(), 1);
        unsetenv("LANGUAGE");
        ASSERT_NE(std::setlocale(LC_MESSAGES, "de_DE.UTF-8"), nullptr);
        TranslatorReset();
    }
    void TearDown() override {
        std::setlocale(LC_MESSAGES, "C");
        unsetenv("LOCPATH");
        TranslatorReset();
    }

    std::string catalogs() const { return directory.Path() + "/catalogs"; }

    void Compile(const std::string& name, const std::string& po) {
        std::string source = directory.WriteFile(
            name + ".po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n" + po);
        ASSERT_EQ(Run("msgfmt -o " + catalogs() + "/de/LC_MESSAGES/" + name + ".mo " + source), 0);
    }

    static int Run(const std::string& command) { return std::system(command.c_str()); }

    TempDirectory directory;
};

}  // namespace

TEST_F(Translator, FirstAddedCatalogWins) {
    TranslatorInitialize(catalogs(), false);
    TranslatorAddCatalog("sdl");
    TranslatorAddCatalog("rodadev");
    EXPECT_EQ(Translate("Success"), "Erfolg");
    EXPECT_EQ(Translate("Error"), "Fehler aus sdl");
    EXPECT_EQ(Translate("Multimedia"), "Multimedia-Gerät");
}

TEST_F(Translator, UnknownTextsAndNoCatalogGiveTheTextItself) {
    EXPECT_EQ(Translate("Success"), "Success");
    TranslatorInitialize(catalogs(), false);
    EXPECT_EQ(Translate("Success"), "Success");
    TranslatorAddCatalog("rodadev");
    EXPECT_EQ(Translate("Success"), "Success");
    EXPECT_EQ(Translate("Nothing like this"), "Nothing like this");
    // gettext itself answers an empty msgid with the catalog header, which must not appear as a
    // translation.
    EXPECT_EQ(Translate(""), "");
}

TEST_F(Translator, CatalogsAddedBeforeThePathAreBoundLater) {
    TranslatorAddCatalog("rodadev");
    TranslatorInitialize(catalogs(), false);
    EXPECT_EQ(Translate("Error"), "Fehler");
}
