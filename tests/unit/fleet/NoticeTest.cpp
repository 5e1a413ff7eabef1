#include "fleet/Notice.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fleet;

namespace {

constexpr qint64 T0 = 1'800'000'000;

// Nights of a list of two installations on a store of the test's own; the
// notice command is a script that keeps what it was given.
struct Nights : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(store.open(dir.filePath(QStringLiteral("fleet.db")))) << store.lastError().toStdString(); }

    // One night: each installation's visit gives these fault numbers, or fails (nullopt); the run's id.
    qint64 night(int day, const std::optional<QList<int>> &nord, const std::optional<QList<int>> &ost)
    {
        const qint64 now = T0 + day * 86400;
        const auto run = store.openRun(QStringLiteral("night"), list, now);
        EXPECT_TRUE(run);
        while (auto task = store.claimTask(*run, QStringLiteral("r"), now, 600)) {
            const auto &faults = task->installation.name == QLatin1String("Nord") ? nord : ost;
            VisitOutcome visit;
            visit.started = QDateTime::fromSecsSinceEpoch(now + task->id);
            visit.exitStatus = faults ? 0 : 1;
            visit.result = faults ? QStringLiteral("ok") : QStringLiteral("fehler");
            visit.reason = faults ? QString() : QStringLiteral("BUSY");
            if (faults) visit.members << MemberReading{0, "ANL 1/1", "V4", 1000, std::nullopt, int(faults->size()), true};
            for (int number : faults.value_or(QList<int>{}))
                visit.faults << FaultSeen{0, QStringLiteral("ED"), number, QStringLiteral("005"), QDateTime(QDate(2026, 12, number), QTime(9, 0))};
            EXPECT_TRUE(store.recordVisit(task->installationId, *run, QStringLiteral("A"), visit)) << store.lastError().toStdString();
            EXPECT_TRUE(store.finishTask(*task, QStringLiteral("r"), visit.exitStatus == 0, now, 0, 1));
        }
        EXPECT_TRUE(store.closeRunIfDone(*run));
        return *run;
    }
    // What the recording command was given last (an empty object when it was not run), and how often it ran.
    QJsonObject told() const
    {
        QFile file(dir.filePath(QStringLiteral("told.json")));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }
    QString notify(qint64 run, const char *command = nullptr)
    {
        QFile::remove(dir.filePath(QStringLiteral("told.json")));
        const QString recording = QStringLiteral("cat > '%1'").arg(dir.filePath(QStringLiteral("told.json")));
        return notifyAfterRun(store, run, command ? QString::fromUtf8(command) + QStringLiteral("; ") + recording + QStringLiteral("; exit 3")
                                                  : recording,
                              texts, 10000);
    }
    static QStringList codes(const QJsonObject &notice)
    {
        QStringList out;
        for (const QJsonValue &fault : notice.value(QStringLiteral("new_faults")).toArray())
            out << fault[QStringLiteral("installation")].toString() + QLatin1Char(' ') + fault[QStringLiteral("code")].toString();
        return out;
    }

    QTemporaryDir dir;
    FleetStore store;
    monitor::FaultTextFile texts{QStringLiteral(HALTRON_DATA_DIR "/fehler.txt")};
    const QList<Installation> list{{"Nord", "/dev/ttyUSB0", "", ""}, {"Ost", "0815", "", ""}};
};

}  // namespace

TEST_F(Nights, NewFaultsAreToldOnceAndUnreachedInstallationsEachNight)
{
    // First night: Nord's whole log is old news; Ost is not reached.
    ASSERT_EQ(notify(night(1, QList<int>{1, 2}, std::nullopt)), QString());
    QJsonObject notice = told();
    EXPECT_EQ(codes(notice), QStringList());
    const QJsonArray unreached = notice.value(QStringLiteral("not_reached")).toArray();
    ASSERT_EQ(unreached.size(), 1);
    EXPECT_EQ(unreached[0][QStringLiteral("installation")].toString(), QStringLiteral("Ost"));
    EXPECT_EQ(unreached[0][QStringLiteral("reason")].toString(), QStringLiteral("BUSY"));
    EXPECT_EQ(notice[QStringLiteral("run")][QStringLiteral("list")].toString(), QStringLiteral("night"));

    // Second night: one new fault at Nord; Ost's first reading is old news too.
    ASSERT_EQ(notify(night(2, QList<int>{1, 2, 3}, QList<int>{4})), QString());
    notice = told();
    EXPECT_EQ(codes(notice), QStringList{"Nord ED-.003"});
    const QJsonObject fault = notice[QStringLiteral("new_faults")].toArray()[0].toObject();
    EXPECT_EQ(fault[QStringLiteral("lift")].toInt(), 0);
    EXPECT_FALSE(fault[QStringLiteral("first_seen")].toString().isEmpty());
    EXPECT_TRUE(notice[QStringLiteral("not_reached")].toArray().isEmpty());

    // Third night: nothing new and everyone reached: the command is not run at all.
    ASSERT_EQ(notify(night(3, QList<int>{1, 2, 3}, QList<int>{4})), QString());
    EXPECT_TRUE(told().isEmpty());
}

TEST_F(Nights, AFailedNoticeIsOfferedAgainAfterTheNextRun)
{
    night(1, QList<int>{1}, QList<int>{1});
    const qint64 second = night(2, QList<int>{1, 5}, QList<int>{1});
    EXPECT_EQ(notify(second, "echo broken >&2"), QStringLiteral("exit status 3; its faults are offered again after the next run"));
    EXPECT_EQ(codes(told()), QStringList{"Nord ED-.005"});
    // The next night brings one more; both are told, then neither again.
    EXPECT_EQ(notify(night(3, QList<int>{1, 5}, QList<int>{1, 6})), QString());
    EXPECT_EQ(codes(told()), (QStringList{"Nord ED-.005", "Ost ED-.006"}));
    EXPECT_EQ(notify(night(4, QList<int>{1, 5}, QList<int>{1, 6})), QString());
    EXPECT_TRUE(told().isEmpty());
}

TEST(NoticeCommand, ACommandThatDoesNotEndIsEnded)
{
    EXPECT_EQ(runNoticeCommand(QStringLiteral("sleep 30"), "{}", 300), QStringLiteral("did not end within 1 s and was ended"));
    EXPECT_EQ(runNoticeCommand(QStringLiteral("kill -9 $$"), "{}", 5000), QStringLiteral("ended by a signal"));
    EXPECT_EQ(runNoticeCommand(QStringLiteral("read line; test \"$line\" = '{'"), "{\n}\n", 5000), QString());
}
