#include "fleet/Report.h"

#include <gtest/gtest.h>

using namespace fleet;

namespace {

struct NoPictures : ReportPictures {
    QByteArray tripsChart(const InstallationSection &) override { return {}; }
    QByteArray faultsChart(const InstallationSection &) override { return {}; }
    QByteArray topCodesChart(const QList<CodeCount> &) override { return {}; }
};

QString page(const QString &languageFile)
{
    ReportData data;
    data.since = QDate(2026, 12, 1);
    data.runs << RunSection{QStringLiteral("2026-12-10T03:00:00"), QStringLiteral("night"), {QStringLiteral("Stumm")},
                            {NewFault{QStringLiteral("Nord"), 0, QStringLiteral("ED-.012"), QStringLiteral("005"),
                                      QStringLiteral("2026-12-09T09:00:00"), QStringLiteral("Tür offen")}}};
    data.runs << RunSection{QStringLiteral("2026-12-09T03:00:00"), QStringLiteral("night"), {}, {}};
    data.installations << InstallationSection{QStringLiteral("Nord"), {}, {}, QStringLiteral("ok"), {}};
    data.installations[0].latest << LatestReading{0, "ANL 1/1", "V4", 150294, 2000, 8, "2026-12-10T03:01:00", 120, 0, -1}
                                 << LatestReading{1, "ANL 1/2", "V4", 9000, std::nullopt, 0, "2026-12-10T03:01:00", {}, {}, {}};
    data.topCodes << CodeCount{QStringLiteral("ED-.012"), 3};
    ReportWords words;
    if (!languageFile.isEmpty()) {
        EXPECT_TRUE(words.load(languageFile));
    }
    NoPictures pictures;
    return QString::fromUtf8(reportHtml(data, pictures, words));
}

}  // namespace

// The page's words are German unless a language file gives others; the
// delivered German file gives the same page as the built-in texts.
TEST(ReportWords, GermanBuiltInAndEachLanguageFromItsFile)
{
    const QString german = page({});
    for (const char *part : {"<html lang=\"de\">", "<h1>Haltron Flotte</h1>", "<p>seit 01.12.2026</p>", "<h2>Lauf 2026-12-10T03:00:00 (night)</h2>",
                             "<li>Stumm</li>", "<tr><th>Anlage</th><th>Aufzug</th><th>Fehler</th><th>Wert</th><th>Zeit</th><th>Text</th></tr>",
                             "<tr><td>Nord</td><td>0</td><td>ED-.012</td><td>005</td><td>2026-12-09 09:00:00</td><td>Tür offen</td></tr>",
                             "<p>keine</p>", "<tr><td>ED-.012</td><td>3</td><td></td></tr>", "<h2>Anlage Nord</h2>\n<p>letzter Besuch: ok</p>",
                             "<tr><th>Aufzug</th><th>Anlagencode</th><th>Version</th><th>Fahrten</th><th>Betriebsstunden</th><th>Fehler gespeichert</th><th>Besuch</th></tr>",
                             "<tr><td>0</td><td>ANL 1/1</td><td>V4</td><td>150294 (+120)</td><td>2000 (+0)</td><td>8 (-1)</td><td>2026-12-10 03:01:00</td></tr>",
                             "<tr><td>1</td><td>ANL 1/2</td><td>V4</td><td>9000</td><td>-</td><td>0</td><td>2026-12-10 03:01:00</td></tr>"})
        EXPECT_TRUE(german.contains(QString::fromUtf8(part))) << part;
    EXPECT_EQ(page(QStringLiteral(HALTRON_DATA_DIR "/haltron_de.lng")), german);

    const QString english = page(QStringLiteral(HALTRON_DATA_DIR "/haltron_en.lng"));
    for (const char *part : {"<html lang=\"en\">", "<h1>Haltron fleet</h1>", "<p>since 01.12.2026</p>", "<h2>Run 2026-12-10T03:00:00 (night)</h2>",
                             "<h3>Not reached</h3>", "<tr><th>Installation</th><th>Lift</th><th>Fault</th><th>Value</th><th>Time</th><th>Text</th></tr>",
                             "<p>none</p>", "<h2>Most frequent faults</h2>", "<h2>Installation Nord</h2>\n<p>last visit: ok</p>",
                             "<th>Installation code</th><th>Version</th><th>Trips</th><th>Operating hours</th><th>Faults stored</th><th>Visit</th>"})
        EXPECT_TRUE(english.contains(QString::fromUtf8(part))) << part;
    for (const char *word : {"Lauf", "Anlage", "Nicht erreicht", "keine", "Häufigste", "seit", "letzter"})
        EXPECT_FALSE(english.contains(QString::fromUtf8(word))) << word;

    ReportWords missing;
    EXPECT_FALSE(missing.load(QStringLiteral("/nonexistent/haltron_en.lng")));
    EXPECT_EQ(missing.languageCode(), QStringLiteral("de"));
}
