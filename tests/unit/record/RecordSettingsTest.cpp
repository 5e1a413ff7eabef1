#include "record/RecordSettings.h"

#include "core/IniFile.h"

#include <gtest/gtest.h>

using namespace record;

namespace {

TEST(RecordSettings, SizeAndFolderFromTheIni)
{
    const struct {
        const char *ini;
        const char *dir;
        qint64 maxBytes;
    } cases[] = {
        {"", "", 50LL << 20},
        {"[record]\ndir= /var/rec \nmaxsize=2\n", "/var/rec", 2LL << 20},
        {"[record]\nmaxsize=0\n", "", 50LL << 20},
        {"[record]\nmaxsize=-5\n", "", 50LL << 20},
        {"[record]\nmaxsize=lots\n", "", 50LL << 20},
    };
    for (const auto &c : cases) {
        core::IniFile ini;
        ini.parse(QString::fromUtf8(c.ini));
        const RecordSettings s = readRecordSettings(ini);
        EXPECT_EQ(s.dir, QString::fromUtf8(c.dir)) << c.ini;
        EXPECT_EQ(s.maxBytes, c.maxBytes) << c.ini;
    }
}

TEST(RecordSettings, TheSwitchComesBeforeTheDatedFile)
{
    const QDateTime when(QDate(2026, 12, 8), QTime(4, 22, 31));
    RecordSettings settings;
    EXPECT_EQ(sessionFile(QString(), settings, when), QString());
    settings.dir = QStringLiteral("/rec");
    EXPECT_EQ(sessionFile(QString(), settings, when), QStringLiteral("/rec/haltron-20261208-042231.pcap"));
    EXPECT_EQ(sessionFile(QStringLiteral("visit.pcap"), settings, when), QStringLiteral("visit.pcap"));
}

}  // namespace
