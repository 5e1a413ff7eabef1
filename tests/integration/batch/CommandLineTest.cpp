// The program's command line as scripts and cron use it: --help and --version
// answer without a window, an unknown switch is named and ignored, and a
// batch visit runs where there is no display at all.

#include "ProgramRun.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Ran {
    int exitCode = -1;
    QString out, err;
};

// A program of the build (build/haltron unless named) with neither a display
// nor a chosen Qt platform, as from cron.
Ran runWithoutDisplay(const QStringList &arguments, int timeoutMs = 60000,
                      const QString &program = QStringLiteral(HALTRON_PROGRAM))
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Ran ran;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return ran;
    }
    ran.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    ran.out = QString::fromUtf8(process.readAllStandardOutput());
    ran.err = QString::fromUtf8(process.readAllStandardError());
    return ran;
}

TEST(CommandLine, HelpAndVersionAnswerWithoutAWindow)
{
    const Ran help = runWithoutDisplay({QStringLiteral("--help")}, 10000);
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    for (const char *part : {"/i=INI", "/batch", "/f=LOG", "--version", "Exit status"})
        EXPECT_TRUE(help.out.contains(QLatin1String(part))) << part;

    // One version for every program, as the build made it.
    for (const auto &[program, name] : {std::pair{HALTRON_PROGRAM, "haltron"}, std::pair{HALTRON_SIM, "haltron-sim"}}) {
        const Ran version = runWithoutDisplay({QStringLiteral("--version")}, 10000, QString::fromLatin1(program));
        EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
        const QRegularExpression line(QStringLiteral("^%1 \\d+\\.\\d+\\.\\d+\n$").arg(QLatin1String(name)));
        EXPECT_TRUE(line.match(version.out).hasMatch()) << version.out.toStdString();
    }
}

TEST(CommandLine, ABatchVisitRunsWithoutADisplayAndNamesAnUnknownSwitch)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("line"));
    runs::SimProcess sim(link, {QStringLiteral("--seed"), QStringLiteral("1")});
    ASSERT_TRUE(sim.start());
    const QString log = dir.filePath(QStringLiteral("visit.log"));
    const Ran ran = runWithoutDisplay({QStringLiteral("/i=") + runs::writeTestIni(dir, link), QStringLiteral("/batch"),
                                       QStringLiteral("/f=") + log, QStringLiteral("/x=unknown")});
    EXPECT_EQ(ran.exitCode, 0) << ran.err.toStdString();
    EXPECT_TRUE(ran.err.contains(QStringLiteral("unknown switch ignored: /x=unknown"))) << ran.err.toStdString();
    EXPECT_TRUE(runs::readText(log).contains(QStringLiteral("Ende BatchProcess"))) << runs::readText(log).toStdString();
}

}  // namespace
