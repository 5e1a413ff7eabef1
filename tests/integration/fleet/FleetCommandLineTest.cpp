// Every subcommand of haltron-fleet answers --help and --version with status 0,
// so scripts and package checks can ask it.

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(FleetCommandLine, HelpAndVersionEndWithStatusZeroForEverySubcommand)
{
    for (const char *subcommand : {"", "run", "import", "report", "list", "prune", "export"}) {
        const QStringList first = *subcommand ? QStringList{QString::fromLatin1(subcommand)} : QStringList{};
        for (const char *option : {"--help", "--version"}) {
            QProcess process;
            process.start(QStringLiteral(HALTRON_FLEET), first + QStringList{QString::fromLatin1(option)});
            ASSERT_TRUE(process.waitForFinished(30000)) << subcommand << ' ' << option;
            const QString out = QString::fromUtf8(process.readAllStandardOutput());
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process.exitCode(), 0) << subcommand << ' ' << option << ": " << process.readAllStandardError().toStdString();
            if (QLatin1String(option) == QLatin1String("--version"))
                EXPECT_TRUE(QRegularExpression(QStringLiteral("^haltron-fleet \\d+\\.\\d+")).match(out).hasMatch()) << out.toStdString();
            else EXPECT_TRUE(out.contains(QLatin1String(*subcommand ? "--help" : "haltron-fleet run"))) << out.toStdString();
        }
    }
    // A subcommand's wrong option is still an error.
    QProcess process;
    process.start(QStringLiteral(HALTRON_FLEET), {QStringLiteral("run"), QStringLiteral("--no-such")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 2);
}
