// An entry of the language file, or the built-in text where there is none:
// a user's older file never shows a bare number.

#include "LanguageFakes.h"

#include "core/LanguageEntries.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *name;
    bool withFile;
    bool missingAsIdent;  // as the configuration answers a missing entry
    const char *entry;    // nullptr: the file has no entry 43
    const char *shown;
};

TEST(LanguageEntries, AnEntryStandsInForTheBuiltInTextOnlyWhereTheFileHasOne)
{
    const Case cases[] = {
        {"entry of the file", true, true, "Exit", "Exit"},
        {"older file, missing entry read as its number", true, true, nullptr, "Ende"},
        {"missing entry read as empty", true, false, nullptr, "Ende"},
        {"empty entry", true, false, "", "Ende"},
        {"no language file at all", false, false, nullptr, "Ende"},
        {"an entry that is a number of its own", true, true, "44", "44"},
    };
    for (const Case &c : cases) {
        EntryTexts file;
        file.missingAsIdent = c.missingAsIdent;
        if (c.entry) file.entries.insert({QStringLiteral("main"), QStringLiteral("43")}, QString::fromUtf8(c.entry));
        const QString shown = core::languageText(c.withFile ? &file : nullptr, QStringLiteral("main"), 43, QStringLiteral("Ende"));
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.name;
    }
}

TEST(LanguageEntries, OtherSectionsDoNotAnswer)
{
    EntryTexts file;
    file.entries.insert({QStringLiteral("unit43"), QStringLiteral("43")}, QStringLiteral("Exit"));
    EXPECT_EQ(core::languageText(&file, QStringLiteral("main"), 43, QStringLiteral("Ende")), QStringLiteral("Ende"));
}

}  // namespace
