#pragma once

#include "FleetStore.h"
#include "Trends.h"

#include "core/IniFile.h"
#include "monitor/FaultRecord.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

namespace fleet {

struct NewFault {
    QString installation;
    int member = -1;
    QString code;
    QString value;
    QString occurred;
    QString text;
};

struct RunSection {
    QString started;
    QString listName;
    QStringList notReached;  // installations whose visits all failed in this run
    QList<NewFault> newFaults;
};

// A run before the report's window, as one line.
struct EarlierRun {
    QString started;
    QString listName;
    int reached = 0;
    int notReached = 0;
};

// A lift's latest reading, and the change since the visit before (nullopt: not read either time).
struct LatestReading {
    int member = -1;
    QString installationCode;
    QString version;
    std::optional<qint64> trips, operatingHours, faultCount;
    QString visited;
    std::optional<qint64> tripsChange, hoursChange, faultCountChange;
};

struct InstallationSection {
    QString name;
    QMap<int, QList<TripRate>> tripRates;  // per member
    QMap<QString, QMap<QDate, int>> faultsByCode;
    QString lastResult;
    QList<LatestReading> latest;  // per lift, from the latest visit that read any
};

struct ReportData {
    QDate since;
    QList<RunSection> runs;  // newest first
    QList<EarlierRun> earlierRuns;  // before `since`, newest first
    QList<InstallationSection> installations;
    QList<CodeCount> topCodes;
    QMap<QString, QString> codeTexts;  // code -> fault text
};

// Everything the report shows, from visits on or after `since` (all when
// invalid), and a line for each run before it.
std::optional<ReportData> collectReport(FleetStore &store, const QDate &since, monitor::FaultTextFile &texts, QString *error);

// The report's words: the [fleet] entries of a language file, or the built-in
// German texts where none is given or it lacks an entry, as in the windows.
class ReportWords {
public:
    // False when the file cannot be read.
    bool load(const QString &languageFile);
    QString text(int number, const char *builtIn) const;
    // The page's language: "de" unless the file's name says another.
    const QString &languageCode() const { return m_code; }

private:
    core::IniFile m_file;
    QString m_code = QStringLiteral("de");
};

// Pictures the page embeds; the report's charts fill them in.
class ReportPictures {
public:
    virtual ~ReportPictures() = default;
    virtual QByteArray tripsChart(const InstallationSection &installation) = 0;
    virtual QByteArray faultsChart(const InstallationSection &installation) = 0;
    virtual QByteArray topCodesChart(const QList<CodeCount> &codes) = 0;
};

// One HTML page; pictures are PNG images inside it as data URIs.
QByteArray reportHtml(const ReportData &data, ReportPictures &pictures, const ReportWords &words);

}  // namespace fleet
