// haltron-fleet: visits a list of installations, keeps what they gave in a
// database and reports on it.

#include "FleetCommands.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <memory>

namespace {

const char Usage[] =
    "usage: haltron-fleet run --db DB --lines A,B [options] LIST\n"
    "       haltron-fleet import --db DB FILE...\n"
    "       haltron-fleet report --db DB --out FILE.html [--since yyyy-MM-dd]\n"
    "       haltron-fleet list --from-phonebook FILE [--ini INI] [--out LIST]\n"
    "       haltron-fleet prune --db DB [--keep-days N]\n"
    "       haltron-fleet export --db DB --format csv|json [--sep ';'] [--since yyyy-MM-dd] [--out FILE]\n"
    "       haltron-fleet --version\n"
    "DB: a SQLite file, or PostgreSQL: postgresql://user@host:port/name or \"host=... dbname=...\". Each subcommand's --help tells more.\n";

}  // namespace

int main(int argc, char *argv[])
{
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // Only the report draws (Qt Charts); the others need no GUI platform.
    std::unique_ptr<QCoreApplication> application;
    if (command == QLatin1String("report")) {
        qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
        application = std::make_unique<QApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("haltron-fleet"));
    QCoreApplication::setApplicationVersion(QStringLiteral(HALTRON_VERSION));
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeAt(1 < arguments.size() ? 1 : 0);  // the subcommand; the parser wants the program first
    if (command == QLatin1String("run")) return fleet::runCommand(arguments);
    if (command == QLatin1String("import")) return fleet::importCommand(arguments);
    if (command == QLatin1String("report")) return fleet::reportCommand(arguments);
    if (command == QLatin1String("list")) return fleet::listCommand(arguments);
    if (command == QLatin1String("prune")) return fleet::pruneCommand(arguments);
    if (command == QLatin1String("export")) return fleet::exportCommand(arguments);
    if (command == QLatin1String("--version") || command == QLatin1String("-v"))
        return std::printf("haltron-fleet %s\n", HALTRON_VERSION) < 0 ? 1 : 0;
    std::fputs(Usage, command == QLatin1String("--help") || command == QLatin1String("-h") ? stdout : stderr);
    return command == QLatin1String("--help") || command == QLatin1String("-h") ? 0 : 2;
}
