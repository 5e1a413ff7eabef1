#include "FleetCommands.h"

#include "Export.h"
#include "FleetStore.h"
#include "Metrics.h"
#include "Notice.h"
#include "ReportCharts.h"
#include "VisitRunner.h"

#include "core/UserFolders.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QSaveFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace fleet {

namespace {

void say(const QString &text) { std::fprintf(stderr, "haltron-fleet: %s\n", qUtf8Printable(text)); }

const QCommandLineOption DbOption(QStringLiteral("db"), QStringLiteral("The database: a SQLite file, or PostgreSQL as a URI (postgresql://user@host:port/name?sslmode=require) or key=value string (\"host=/run/postgresql dbname=fleet\"); passwords from ~/.pgpass or PGPASSFILE."),
                                  QStringLiteral("DB"));

// Parses arguments: -1 to go on, else the exit status (0 after --help or
// --version, 2 after saying why the arguments do not fit).
int parse(QCommandLineParser &parser, const QStringList &arguments, const QString &description, bool needsDb = true)
{
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    parser.addVersionOption();
    if (needsDb) parser.addOption(DbOption);
    if (!parser.parse(arguments)) return say(parser.errorText()), 2;
    if (parser.isSet(QStringLiteral("help"))) return std::fputs(qUtf8Printable(parser.helpText()), stdout), 0;
    if (parser.isSet(QStringLiteral("version"))) return std::printf("haltron-fleet %s\n", qUtf8Printable(QCoreApplication::applicationVersion())), 0;
    if (needsDb && parser.value(DbOption).isEmpty()) return say(QStringLiteral("--db is missing")), 2;
    return -1;
}

bool openStore(FleetStore &store, const QCommandLineParser &parser)
{
    if (store.open(parser.value(DbOption))) return true;
    say(store.lastError());
    return false;
}

QByteArray readFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return *error = path + QStringLiteral(": ") + file.errorString(), QByteArray();
    if (file.size() > MaxListSize) return *error = path + QStringLiteral(": too large"), QByteArray();
    return file.readAll();
}

// Ctrl+C (and SIGTERM) through a pipe, so the runner hears it on its own thread.
int signalPipe[2] = {-1, -1};
void onSignal(int) { [[maybe_unused]] const auto n = ::write(signalPipe[1], "x", 1); }

QString progressLine(const RunCounts &counts, int secondsLeft)
{
    const QString left = secondsLeft < 0 ? QStringLiteral("?") : QStringLiteral("%1 min").arg((secondsLeft + 59) / 60);
    return QStringLiteral("done %1, failed %2, running %3, waiting %4, left ~%5")
        .arg(counts.done).arg(counts.failed).arg(counts.running).arg(counts.waiting).arg(left);
}

// Replaces the file whole, or leaves it as it was; the exit status.
int writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) return 0;
    say(path + QStringLiteral(": ") + file.errorString());
    return 1;
}

// The fault texts as given, else delivered beside the program's bin folder, or
// the repository's data folder beside build/.
QString faultTextFile(const QString &given)
{
    if (!given.isEmpty()) return given;
    for (const QString &candidate : {QStringLiteral("/../share/haltron/fehler.txt"), QStringLiteral("/../data/fehler.txt")})
        if (QFile::exists(QCoreApplication::applicationDirPath() + candidate)) return QCoreApplication::applicationDirPath() + candidate;
    return {};
}

// A report over a year of nights stays readable (and small) with a month in full.
constexpr int ReportDays = 30;

QString defaultWorkFolder()
{
    return core::xdgFolder("XDG_STATE_HOME", QDir::homePath(), QStringLiteral(".local/state")) + QStringLiteral("/fleet");
}

}  // namespace

int runCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption lines(QStringLiteral("lines"), QStringLiteral("The lines to visit on, comma-separated: one visit at a time on each; modem visits dial on them. Network visits need none."), QStringLiteral("A,B"));
    const QCommandLineOption ini(QStringLiteral("ini"), QStringLiteral("The INI for installations whose list names none."), QStringLiteral("INI"));
    const QCommandLineOption work(QStringLiteral("work"), QStringLiteral("Folder for the visits' logs (default: the user's state folder)."), QStringLiteral("DIR"));
    const QCommandLineOption attempts(QStringLiteral("attempts"), QStringLiteral("Visits to an installation before it counts as not reached (3)."), QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption retry(QStringLiteral("retry"), QStringLiteral("Seconds before a busy or unanswered installation is tried again (60); a visit that was stopped waits three times as long, a refused line or a failed visit five times, and each further attempt longer."), QStringLiteral("S"), QStringLiteral("60"));
    const QCommandLineOption timeout(QStringLiteral("visit-timeout"), QStringLiteral("Seconds after which a visit that has not ended is stopped (SIGINT, SIGKILL %1 s later) and counts as failed; a modem line is hung up before its next visit (%2: the batch ends a silent visit itself after 45 s, this stops one that hangs).").arg(StopGraceSeconds).arg(DefaultVisitTimeoutSeconds), QStringLiteral("S"), QString::number(DefaultVisitTimeoutSeconds));
    const QCommandLineOption networkJobs(QStringLiteral("network-jobs"), QStringLiteral("Network visits side by side, each on its own connection (4); 0 visits them on the lines."), QStringLiteral("N"), QStringLiteral("4"));
    const QCommandLineOption lease(QStringLiteral("lease"), QStringLiteral("Seconds a visit stays with its runner before others may take it (600)."), QStringLiteral("S"), QStringLiteral("600"));
    const QCommandLineOption program(QStringLiteral("program"), QStringLiteral("The batch visit's program (default: haltron beside this one)."), QStringLiteral("PATH"));
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("This runner's name in the database (default: host and process)."), QStringLiteral("NAME"));
    const QCommandLineOption notify(QStringLiteral("notify"), QStringLiteral("After a run with new faults or installations not reached, run CMD (by /bin/sh -c) with a JSON document of them on its standard input; faults count as told once it exits 0."), QStringLiteral("CMD"));
    const QCommandLineOption texts(QStringLiteral("fault-texts"), QStringLiteral("The fault text file for --notify (default: the delivered one)."), QStringLiteral("FILE"));
    const QCommandLineOption metrics(QStringLiteral("metrics"), QStringLiteral("After each run, write its figures to FILE (replaced whole) for node_exporter's textfile collector, such as /var/lib/prometheus/node-exporter/haltron-fleet.prom."), QStringLiteral("FILE"));
    const QCommandLineOption keepDays(QStringLiteral("keep-days"), QStringLiteral("Days the visits' own files stay in --work (90); nothing else there is touched."), QStringLiteral("N"), QStringLiteral("90"));
    parser.addOptions({lines, ini, work, attempts, retry, timeout, networkJobs, lease, program, name, notify, texts, metrics, keepDays});
    parser.addPositionalArgument(QStringLiteral("LIST"), QStringLiteral("The visit list (CSV: name,route,ini,members)."));
    if (const int parsed = parse(parser, arguments, QStringLiteral("Visits every installation of a list, a visit at a time on each line.")); parsed >= 0) return parsed;
    if (parser.positionalArguments().size() != 1) return say(QStringLiteral("give one visit list")), 2;

    const QString listPath = parser.positionalArguments().first();
    QString error;
    const VisitList list = parseVisitList(readFile(listPath, &error));
    if (!error.isEmpty()) return say(error), 2;
    for (const QString &why : list.errors) say(listPath + QStringLiteral(": ") + why);
    if (!list.errors.isEmpty()) return 2;
    // A list's INI is named from the list's own folder; a missing one stops the run before it starts.
    const QString defaultIni = parser.isSet(ini) ? QFileInfo(parser.value(ini)).absoluteFilePath() : QString();
    QList<Installation> installations = list.installations;
    for (Installation &installation : installations) {
        if (installation.ini.isEmpty()) installation.ini = defaultIni;
        if (installation.ini.isEmpty()) return say(installation.name + QStringLiteral(": no INI in the list and no --ini")), 2;
        installation.ini = QFileInfo(QFileInfo(listPath).dir(), installation.ini).absoluteFilePath();
        if (!QFileInfo(installation.ini).isFile()) return say(installation.name + QStringLiteral(": ") + installation.ini + QStringLiteral(": no such file")), 2;
    }

    RunnerOptions options;
    options.lines = parser.value(lines).split(QLatin1Char(','), Qt::SkipEmptyParts);
    options.workFolder = parser.isSet(work) ? parser.value(work) : defaultWorkFolder();
    options.program = parser.isSet(program) ? parser.value(program) : QCoreApplication::applicationDirPath() + QStringLiteral("/haltron");
    options.runner = parser.isSet(name) ? parser.value(name) : QStringLiteral("%1:%2").arg(QSysInfo::machineHostName()).arg(::getpid());
    bool ok[6] = {};
    options.keepDays = parser.value(keepDays).toInt(&ok[5]);
    if (!ok[5] || options.keepDays < 1) return say(QStringLiteral("--keep-days wants a whole number of at least 1")), 2;
    options.maxAttempts = parser.value(attempts).toInt(&ok[0]);
    options.retrySeconds = parser.value(retry).toInt(&ok[1]);
    options.leaseSeconds = parser.value(lease).toInt(&ok[2]);
    options.visitTimeoutSeconds = parser.value(timeout).toInt(&ok[3]);
    options.networkJobs = parser.value(networkJobs).toInt(&ok[4]);
    if (!ok[0] || !ok[1] || !ok[2] || options.maxAttempts < 1 || options.retrySeconds < 0 || options.leaseSeconds < 10)
        return say(QStringLiteral("--attempts, --retry and --lease want whole numbers (at least 1, 0 and 10)")), 2;
    if (!ok[3] || !ok[4] || options.visitTimeoutSeconds < 1 || options.visitTimeoutSeconds > 86400 || options.networkJobs < 0
        || options.networkJobs > 64)
        return say(QStringLiteral("--visit-timeout wants 1 to 86400 seconds, --network-jobs 0 to 64")), 2;

    FleetStore store;
    if (!openStore(store, parser)) return 2;
    core::QtTimerFactory timers;
    VisitRunner runner(store, timers, options);
    const bool terminal = ::isatty(STDERR_FILENO);
    QString shown;
    QObject::connect(&runner, &VisitRunner::progressChanged, [&](const RunCounts &counts, int secondsLeft) {
        const QString line = progressLine(counts, secondsLeft);
        if (line == shown) return;
        shown = line;
        std::fprintf(stderr, terminal ? "\r%s\033[K" : "%s\n", qUtf8Printable(line));
    });
    QObject::connect(&runner, &VisitRunner::visitEnded, [&](const QString &installation, const QString &line, int exitStatus, int newFaults) {
        if (terminal) std::fputs("\r\033[K", stderr);
        std::fprintf(stderr, "%s on %s: exit %d, %d new faults\n", qUtf8Printable(installation), qUtf8Printable(line), exitStatus, newFaults);
        shown.clear();
    });
    QObject::connect(&runner, &VisitRunner::problem, [](const QString &text) { say(text); });
    int status = -1;
    QObject::connect(&runner, &VisitRunner::finished, [&](int ended) {
        if (terminal) std::fputs("\n", stderr);
        status = ended;
        QCoreApplication::exit(ended);
    });

    if (::pipe(signalPipe) != 0) return say(QStringLiteral("no pipe for signals")), 2;
    QSocketNotifier interrupt(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&interrupt, &QSocketNotifier::activated, [&] {
        char byte;
        [[maybe_unused]] const auto n = ::read(signalPipe[0], &byte, 1);
        say(QStringLiteral("stopping: the running visits end; again to end them at once"));
        runner.stop();
    });
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    const QString listName = QFileInfo(listPath).completeBaseName();
    if (!runner.start(listName, installations, &error)) return say(error), 2;
    // A run with nothing left to visit ends within start().
    if (status < 0) status = QCoreApplication::exec();
    if (parser.isSet(metrics)) {
        // Figures that cannot be written are said; the run's status stays.
        const auto figures = runMetrics(store, runner.runId(), status, QDateTime::currentSecsSinceEpoch(), &error);
        if (!figures) say(QStringLiteral("--metrics: ") + error);
        else writeWhole(parser.value(metrics), *figures);
    }
    if (parser.isSet(notify) && runner.closedRun()) {
        monitor::FaultTextFile faultTexts(faultTextFile(parser.value(texts)));
        // A notice that fails is the office's loss, not the run's: said, and the status stays.
        if (const QString why = notifyAfterRun(store, runner.runId(), parser.value(notify), faultTexts); !why.isEmpty())
            say(QStringLiteral("--notify: ") + why);
    }
    return status;
}

int importCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Summary files (/j=) of batch visits."), QStringLiteral("FILE..."));
    if (const int parsed = parse(parser, arguments, QStringLiteral("Takes the summaries of earlier batch visits into the database, with the fault records they carry (from the logs they name, for summaries from before they carried them).")); parsed >= 0) return parsed;
    if (parser.positionalArguments().isEmpty()) return say(QStringLiteral("give summary files")), 2;
    FleetStore store;
    if (!openStore(store, parser)) return 2;
    int status = 0;
    int visits = 0;
    int fresh = 0;
    for (const QString &path : parser.positionalArguments()) {
        QString error;
        const QByteArray text = readFile(path, &error);
        if (!error.isEmpty()) {
            say(error);
            status = 1;
            continue;
        }
        QStringList errors;
        for (VisitOutcome visit : parseSummaryLines(text, errors)) {
            // Named by the code it gave, else by its log, where no installation has its number.
            QString name = visit.members.isEmpty() ? QString() : visit.members.first().installationCode;
            if (name.isEmpty()) name = visit.number.isEmpty() ? QFileInfo(visit.logFile).completeBaseName() : visit.number;
            const auto id = store.importedInstallation(visit.number, name);
            if (!id) return say(store.lastError()), 2;
            // Summaries from before they carried the fault records: from the log they name.
            if (!visit.faultsFromSummary) {
                QString logError;
                const QString logPath = QDir(QFileInfo(path).absolutePath()).filePath(visit.logFile);
                visit.faults = faultsInLog(QString::fromUtf8(readFile(logPath, &logError)), visit.started);
            }
            const auto count = store.recordVisit(*id, std::nullopt, QString(), visit);
            if (!count) return say(store.lastError()), 2;
            ++visits;
            fresh += *count;
        }
        for (const QString &why : errors) say(path + QStringLiteral(": ") + why);
        if (!errors.isEmpty()) status = 1;
    }
    std::fprintf(stderr, "%d visits read, %d fault records new\n", visits, fresh);
    return status;
}

int reportCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The HTML file to write."), QStringLiteral("FILE.html"));
    const QCommandLineOption since(QStringLiteral("since"), QStringLiteral("Visits on or after this day in full, the runs before it a line each (default: the last 30 days; 1970-01-01 for all)."), QStringLiteral("yyyy-MM-dd"));
    const QCommandLineOption texts(QStringLiteral("fault-texts"), QStringLiteral("The fault text file (default: the delivered one)."), QStringLiteral("FILE"));
    const QCommandLineOption language(QStringLiteral("language"), QStringLiteral("A language file for the report's words, such as haltron_en.lng (default: German)."), QStringLiteral("FILE"));
    parser.addOptions({out, since, texts, language});
    if (const int parsed = parse(parser, arguments, QStringLiteral("Writes the fleet's report: one HTML file with its pictures.")); parsed >= 0) return parsed;
    if (parser.value(out).isEmpty()) return say(QStringLiteral("--out is missing")), 2;
    const QDate from = parser.isSet(since) ? QDate::fromString(parser.value(since), Qt::ISODate) : QDate::currentDate().addDays(-ReportDays);
    if (parser.isSet(since) && !from.isValid()) return say(QStringLiteral("--since wants a day as yyyy-MM-dd")), 2;
    ReportWords words;
    if (parser.isSet(language) && !words.load(parser.value(language))) return say(parser.value(language) + QStringLiteral(": cannot read")), 2;
    FleetStore store;
    if (!openStore(store, parser)) return 2;
    monitor::FaultTextFile faultTexts(faultTextFile(parser.value(texts)));
    QString error;
    const auto data = collectReport(store, from, faultTexts, &error);
    if (!data) return say(error), 2;
    ReportCharts charts(words);
    return writeWhole(parser.value(out), reportHtml(*data, charts, words));
}

int exportCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("csv (for a spreadsheet) or json (for a script)."), QStringLiteral("csv|json"), QStringLiteral("csv"));
    const QCommandLineOption separator(QStringLiteral("sep"), QStringLiteral("The CSV's separator: , or ; (as German spreadsheets want it)."), QStringLiteral("C"), QStringLiteral(","));
    const QCommandLineOption since(QStringLiteral("since"), QStringLiteral("Readings of visits on or after this day, and faults seen since."), QStringLiteral("yyyy-MM-dd"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The file to write (default: standard output)."), QStringLiteral("FILE"));
    parser.addOptions({format, separator, since, out});
    if (const int parsed = parse(parser, arguments, QStringLiteral("Writes the readings and fault records as CSV or JSON.")); parsed >= 0) return parsed;
    const QString kind = parser.value(format);
    if (kind != QLatin1String("csv") && kind != QLatin1String("json")) return say(QStringLiteral("--format wants csv or json")), 2;
    const QString sep = parser.value(separator);
    if (sep != QLatin1String(",") && sep != QLatin1String(";")) return say(QStringLiteral("--sep wants , or ;")), 2;
    const QDate from = parser.isSet(since) ? QDate::fromString(parser.value(since), Qt::ISODate) : QDate();
    if (parser.isSet(since) && !from.isValid()) return say(QStringLiteral("--since wants a day as yyyy-MM-dd")), 2;
    FleetStore store;
    if (!openStore(store, parser)) return 2;
    QString error;
    const ExportFormat chosen = kind == QLatin1String("json") ? ExportFormat::Json : ExportFormat::Csv;
    if (!parser.isSet(out)) {
        QFile output;
        if (!output.open(stdout, QIODevice::WriteOnly)) return say(QStringLiteral("standard output: ") + output.errorString()), 1;
        if (!exportData(store, output, chosen, sep[0], from, &error)) return say(error), 1;
        return output.flush() ? 0 : 1;
    }
    // The file is replaced whole, or left as it was.
    QSaveFile file(parser.value(out));
    if (!file.open(QIODevice::WriteOnly)) return say(parser.value(out) + QStringLiteral(": ") + file.errorString()), 1;
    if (!exportData(store, file, chosen, sep[0], from, &error)) return say(parser.value(out) + QStringLiteral(": ") + error), 1;
    if (!file.commit()) return say(parser.value(out) + QStringLiteral(": ") + file.errorString()), 1;
    return 0;
}

int pruneCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption keepDays(QStringLiteral("keep-days"), QStringLiteral("Days of visits and readings to keep (90)."), QStringLiteral("N"), QStringLiteral("90"));
    parser.addOption(keepDays);
    if (const int parsed = parse(parser, arguments, QStringLiteral("Removes visits and readings older than --keep-days; each fault record stays, with the visits that first and last saw it.")); parsed >= 0) return parsed;
    bool ok = false;
    const int days = parser.value(keepDays).toInt(&ok);
    if (!ok || days < 1) return say(QStringLiteral("--keep-days wants a whole number of at least 1")), 2;
    FleetStore store;
    if (!openStore(store, parser)) return 2;
    const auto pruned = store.prune(QDateTime::currentDateTime().addDays(-days));
    if (!pruned) return say(store.lastError()), 2;
    std::fprintf(stderr, "%d visits, %d readings and %d runs removed\n", pruned->visits, pruned->readings, pruned->runs);
    return 0;
}

int listCommand(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption phoneBook(QStringLiteral("from-phonebook"), QStringLiteral("The phone book file to take the numbers from."), QStringLiteral("FILE"));
    const QCommandLineOption ini(QStringLiteral("ini"), QStringLiteral("The INI each installation is visited with."), QStringLiteral("INI"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The list to write (default: standard output)."), QStringLiteral("LIST"));
    parser.addOptions({phoneBook, ini, out});
    if (const int parsed = parse(parser, arguments, QStringLiteral("Makes a visit list: every phone book entry with a number, dialled by modem."), false); parsed >= 0) return parsed;
    if (parser.value(phoneBook).isEmpty()) return say(QStringLiteral("--from-phonebook is missing")), 2;
    QString error;
    const QByteArray text = readFile(parser.value(phoneBook), &error);
    if (!error.isEmpty()) return say(error), 2;
    QList<comlink::PhoneEntry> entries;
    for (const QString &line : QString::fromUtf8(text).split(QLatin1Char('\n'))) entries << comlink::PhoneBook::parseLine(QString(line).remove(QLatin1Char('\r')));
    const QByteArray listText = visitListText(installationsFromPhoneBook(entries, parser.value(ini)));
    if (!parser.isSet(out)) return std::fwrite(listText.constData(), 1, size_t(listText.size()), stdout) == size_t(listText.size()) ? 0 : 1;
    return writeWhole(parser.value(out), listText);
}

}  // namespace fleet
