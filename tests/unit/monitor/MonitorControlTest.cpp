#include "HealthyLift.h"
#include "MonitorFakes.h"
#include "core/Bytes.h"
#include "core/Timer.h"
#include "monitor/MonitorControl.h"

#include <gtest/gtest.h>

#include <vector>

using core::bytes;
using monitor::MonitorControl;
using monitor::PollCycle;

namespace {

const QByteArray F160 = bytes({0xF1, 0x60});
const QByteArray F31C = bytes({0xF3, 0x55, 0x1C, 0x00});
const QByteArray F142 = bytes({0xF1, 0x42});
const QByteArray F140 = bytes({0xF1, 0x40});

// The monitor over a fake queue whose controller answers like a healthy lift.
struct MonitorRig {
    core::VirtualTime time;
    FakeChannel queue;
    FakeMonitorPartners partners;
    FakeShaftView shaft;
    monitor::MonitorControl monitor{time, {{"normal", "s1", "s2", "s3"}, {"zu", "offen"}, {"ok"}}, partners.with(queue)};
    bool &linkUp = partners.link.linked;
    QStringList &traces = partners.traces;
    QList<int> faultRequests;   // slot of each fault request
    QStringList &messages = partners.host.messages;
    int &builtTopFloor = shaft.builtTopFloor;
    monitor::ShaftView::Config &builtConfig = shaft.builtConfig;
    QList<QList<int>> &callLamps = shaft.callLamps;

    MonitorRig()
    {
        queue.controller = healthyLift;
        partners.queue.channel = &queue;
        partners.faults.count = [this](monitor::TextProc onText, core::DropProc) {
            faultRequests << 4;
            onText(QStringLiteral("3"));
            return true;
        };
        partners.faults.newest = [this](monitor::TextProc onText, core::DropProc) {
            faultRequests << 5;
            onText(QStringLiteral("MN-.004"));
            return true;
        };
        monitor.setShaftView(&shaft);
    }

    // Hello, configuration and the loop's start, all answered; the monitor then polls.
    void startLinked(int task = 31 | 32)
    {
        monitor.loadTask(task);
        monitor.onLinkUp(QStringLiteral("qrx"));
        queue.run();
        queue.sent.clear();
        queue.answerLengths.clear();
    }
    // Runs the 50 ms cycle for n ticks, answering every request right away.
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i) {
            time.advance(PollCycle::TickMs);
            queue.run();
        }
    }
};

int count(const QList<QByteArray> &sent, const QByteArray &telegram) { return int(sent.count(telegram)); }

}  // namespace

TEST(PollCycle, VisitsSlotsInOrderAndCountsDownSixPerVisit)
{
    // Reload r re-asks at visit ceil(r / 6) after the answer: 0..6 next, 7..12 second, 20 fourth.
    struct { int reload; int visitsUntilDue; } cases[] = {{0, 1}, {1, 1}, {6, 1}, {7, 2}, {12, 2}, {13, 3}, {20, 4}};
    for (const auto &c : cases) {
        PollCycle cycle;
        cycle.setEnabled(PollCycle::TripCounter, true);
        cycle.setReload(PollCycle::TripCounter, c.reload);
        cycle.answered(PollCycle::TripCounter, true);
        int visits = 0, due = -1;
        while (due != PollCycle::TripCounter && visits < 10) {
            for (int slot = 0; slot < PollCycle::SlotCount; ++slot) {
                const int got = cycle.visit();
                if (slot == PollCycle::TripCounter) {
                    ++visits;
                    due = got;
                } else {
                    EXPECT_EQ(got, -1);
                }
            }
        }
        EXPECT_EQ(visits, c.visitsUntilDue) << "reload " << c.reload;
    }
}

TEST(PollCycle, AnswerRuleAndRefusalsPerSlot)
{
    PollCycle cycle;
    cycle.setTaskBits(31);
    for (int slot = 0; slot < PollCycle::SlotCount; ++slot) {
        cycle.setReady(slot, true);
        cycle.refused(slot);
        EXPECT_EQ(cycle.slot(slot).ready, slot < PollCycle::FaultCount) << slot;
    }
    // LEDs of slots 0..3 toggle only with an answer text, 4 and 5 on every answer.
    cycle.answered(PollCycle::LiftState, false);
    cycle.answered(PollCycle::NewestFault, false);
    EXPECT_FALSE(cycle.slot(PollCycle::LiftState).ledLit);
    EXPECT_TRUE(cycle.slot(PollCycle::NewestFault).ledLit);
    cycle.setEnabled(PollCycle::NewestFault, false);
    cycle.answered(PollCycle::NewestFault, true);
    EXPECT_FALSE(cycle.slot(PollCycle::NewestFault).ledLit);
    EXPECT_EQ(cycle.taskBits(), 31);  // slot 4 still carries bit 16
}

TEST(PollCycle, HoldCountsAndReleaseEndsOnlyAtZero)
{
    PollCycle cycle;
    cycle.hold();
    cycle.hold();
    EXPECT_FALSE(cycle.release());
    EXPECT_TRUE(cycle.held());
    EXPECT_EQ(cycle.visit(), -1);
    EXPECT_TRUE(cycle.release());
    EXPECT_FALSE(cycle.release());
    EXPECT_EQ(cycle.holdCount(), 0);
}

TEST(Monitor, HelloConfigurationStartAndPollingRates)
{
    MonitorRig rig;
    rig.monitor.loadTask(31 | 32);
    rig.monitor.onLinkUp(QStringLiteral("qrx"));
    ASSERT_EQ(rig.queue.sent.value(0), bytes({0xF1, 0x00}));
    rig.queue.run();
    EXPECT_EQ(rig.builtTopFloor, 4);
    EXPECT_EQ(rig.builtConfig[0], 5);
    EXPECT_EQ(rig.builtConfig[4], 6);
    EXPECT_TRUE(rig.monitor.loopStarted());
    EXPECT_EQ(rig.monitor.cycle().holdCount(), 0);
    EXPECT_EQ(rig.faultRequests, (QList<int>{4, 5}));
    rig.queue.sent.clear();
    rig.queue.answerLengths.clear();

    rig.ticks(6 * 8);  // 2.4 s: eight visits of every slot
    EXPECT_EQ(count(rig.queue.sent, F160), 8);
    EXPECT_EQ(count(rig.queue.sent, F31C), 8);
    EXPECT_EQ(count(rig.queue.sent, F140), 4);   // every other visit
    EXPECT_EQ(count(rig.queue.sent, F142), 2);   // every fourth
    EXPECT_EQ(rig.faultRequests.size(), 2 + 2 * 2);
    EXPECT_EQ(rig.queue.answerLengths.value(rig.queue.sent.indexOf(F160)), 7);
    EXPECT_EQ(rig.queue.answerLengths.value(rig.queue.sent.indexOf(F31C)), 10);
}

TEST(Monitor, AllSlotsOffKeepsTheCycleRunningAndSendsNothing)
{
    MonitorRig rig;
    rig.startLinked(32);
    rig.faultRequests.clear();
    rig.ticks(60);
    EXPECT_TRUE(rig.queue.sent.isEmpty());
    EXPECT_TRUE(rig.faultRequests.isEmpty());
    for (int slot = 0; slot < PollCycle::SlotCount; ++slot) EXPECT_FALSE(rig.monitor.cycle().slot(slot).ledLit);
}

TEST(Monitor, RefusedPutsRetryForStateSlotsAndIdleFaultSlots)
{
    MonitorRig rig;
    rig.startLinked();
    rig.queue.refuseAfter = 0;
    rig.partners.faults.count = nullptr;  // refused
    rig.partners.faults.newest = nullptr;
    rig.ticks(30);
    const PollCycle &c = rig.monitor.cycle();
    for (int slot = 0; slot < PollCycle::FaultCount; ++slot) EXPECT_TRUE(c.slot(slot).ready) << slot;
    EXPECT_FALSE(c.slot(PollCycle::FaultCount).ready);
    EXPECT_FALSE(c.slot(PollCycle::NewestFault).ready);
}

TEST(Monitor, FailedHelloStartsNothing)
{
    for (const QByteArray &answer : {bytes({0xF1, 0x02}), QByteArray(2, '\0')}) {
        MonitorRig rig;
        rig.monitor.loadTask(31 | 32);
        rig.queue.controller = [answer](const QByteArray &) { return answer; };
        rig.monitor.onLinkUp(QStringLiteral("qrx"));
        rig.queue.run();
        EXPECT_EQ(rig.messages.last(), QStringLiteral("<HALLO> FEHLER"));
        EXPECT_EQ(rig.queue.sent.size(), 1);
        EXPECT_EQ(rig.builtTopFloor, -1);
    }
}

TEST(Monitor, ConfigurationWithKoOutsideOneTo39BuildsNothing)
{
    for (int topFloor : {0, 40}) {
        MonitorRig rig;
        rig.queue.controller = [topFloor](const QByteArray &t) -> QByteArray {
            if (t == bytes({0xF1, 0x00})) return bytes({0xF1, 0x01});
            return bytes({0xFF, quint8(topFloor)}) + QByteArray(14, '\x07');
        };
        rig.startLinked();
        EXPECT_EQ(rig.builtTopFloor, -1) << topFloor;
        EXPECT_FALSE(rig.monitor.loopStarted());
        EXPECT_TRUE(rig.monitor.cycle().held());
    }
}

TEST(Monitor, StopButtonHoldsAndReleasesTheRunningLoop)
{
    MonitorRig rig;
    rig.startLinked();
    rig.monitor.stopButtonClicked(true);
    rig.ticks(12);
    EXPECT_TRUE(rig.queue.sent.isEmpty());
    rig.monitor.holdMonitor();
    rig.monitor.stopButtonClicked(false);  // released clears every hold in one step
    EXPECT_EQ(rig.monitor.cycle().holdCount(), 0);
    rig.ticks(6);
    EXPECT_EQ(count(rig.queue.sent, F160), 1);
}

TEST(Monitor, StopButtonWithoutAShaftBuildsIt)
{
    MonitorRig rig;
    rig.monitor.loadTask(31);  // no autorun: held, nothing built
    rig.monitor.stopButtonClicked(false);
    rig.queue.run();
    EXPECT_EQ(rig.builtTopFloor, 4);
    EXPECT_TRUE(rig.monitor.loopStarted());
}

TEST(Monitor, HaltNeverStartsTheMonitor)
{
    MonitorRig rig;
    rig.monitor.loadTask(31);
    rig.monitor.monitorHalt();
    rig.queue.run();
    EXPECT_TRUE(rig.queue.sent.isEmpty());
    EXPECT_EQ(rig.builtTopFloor, -1);
    rig.ticks(10);
    EXPECT_TRUE(rig.queue.sent.isEmpty());
}

TEST(Monitor, LinkLossLeavesTheLoopHeldAfterANewLinkAndStart)
{
    MonitorRig rig;
    rig.startLinked();
    rig.monitor.linkLostReset();
    EXPECT_EQ(rig.builtTopFloor, -1);
    rig.monitor.onLinkUp(QStringLiteral("qrx"));  // autorun: hello, configuration, loop start
    rig.queue.run();
    EXPECT_EQ(rig.builtTopFloor, 4);
    EXPECT_EQ(rig.monitor.cycle().holdCount(), 1);
    QString loopLabel;
    QObject::connect(&rig.monitor, &MonitorControl::loopLabelChanged, [&loopLabel](const QString &t) { loopLabel = t; });
    rig.queue.sent.clear();
    rig.ticks(12);
    EXPECT_EQ(loopLabel, QStringLiteral("LoopStop"));
    EXPECT_TRUE(rig.queue.sent.isEmpty());
}

TEST(Monitor, ResetCountsDownBelowZeroAndForcesTheRestartOnce)
{
    MonitorRig rig;
    rig.startLinked();
    rig.monitor.setResetTimeoutSeconds(4);
    QList<int> shown;
    QObject::connect(&rig.monitor, &MonitorControl::resetCountdownChanged, [&shown](int n) { shown << n; });
    const auto hellos = [&rig] { return count(rig.queue.sent, bytes({0xF1, 0x00})); };
    const auto restarts = [&rig] { return int(rig.traces.count(QStringLiteral("<Monitor Restart>"))); };
    // A controller that stays silent after the reset: zero answers.
    rig.queue.controller = [](const QByteArray &) { return QByteArray(2, '\0'); };
    rig.monitor.resetController();
    EXPECT_EQ(rig.queue.sent.value(0), bytes({0xF1, 0x10}));
    EXPECT_EQ(rig.queue.answerLengths.value(0), 0);
    EXPECT_TRUE(rig.monitor.resetInProgress());
    rig.queue.run();
    rig.time.advance(3999);
    EXPECT_EQ(rig.queue.pending(), 0);
    EXPECT_EQ(rig.queue.sent.size(), 1);
    rig.time.advance(1);
    // Each silent hello runs the next one at once until the countdown is spent; at 0 the loop comes back.
    rig.queue.run();
    EXPECT_FALSE(rig.monitor.resetInProgress());
    EXPECT_EQ(rig.monitor.resetCountdown(), 0);
    EXPECT_EQ(restarts(), 1);
    EXPECT_EQ(rig.monitor.cycle().holdCount(), 0);
    EXPECT_EQ(hellos(), 5);

    // Then the hello every 3000 ms, the countdown going on below 0, and no second forced restart.
    rig.ticks(59);
    EXPECT_EQ(hellos(), 5);
    rig.ticks(1);
    EXPECT_EQ(hellos(), 6);
    rig.ticks(60);
    EXPECT_EQ(hellos(), 7);
    EXPECT_EQ(restarts(), 1);
    EXPECT_EQ(shown, (QList<int>{5, 4, 3, 2, 1, 0, -1, -2}));

    // A real answer restarts the loop once more and ends the hellos.
    rig.queue.controller = healthyLift;
    rig.ticks(60);
    EXPECT_EQ(hellos(), 8);
    EXPECT_EQ(restarts(), 2);
    rig.ticks(200);
    EXPECT_EQ(hellos(), 8);
    EXPECT_EQ(rig.monitor.resetCountdown(), -3);
    rig.queue.sent.clear();
    rig.ticks(12);
    EXPECT_GE(count(rig.queue.sent, F160), 2);
}

TEST(Monitor, ResetAnsweredRestartsTheLoop)
{
    MonitorRig rig;
    rig.startLinked();
    rig.monitor.resetController();
    rig.queue.run();
    rig.time.advance(4000);
    rig.queue.run();
    EXPECT_FALSE(rig.monitor.resetInProgress());
    EXPECT_EQ(rig.monitor.resetCountdown(), 4);
    EXPECT_EQ(rig.monitor.cycle().holdCount(), 0);
}

TEST(Monitor, CallLampsAndTheCallTelegram)
{
    MonitorRig rig;
    rig.startLinked();
    rig.queue.controller = [](const QByteArray &t) -> QByteArray {
        if (t.startsWith(bytes({0xF5}))) return bytes({0xF1, 0x01});
        return bytes({0xF9, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00});
    };
    rig.monitor.sendCall(5, 1, 1);
    EXPECT_EQ(rig.queue.sent.value(0), bytes({0xF5, 0x55, 0x1E, 0x01, 0x05, 0x01}));
    rig.queue.run();
    // The accepted call asks for the lamps at once: floor 5, side B, up is registered (disabled).
    ASSERT_EQ(rig.queue.sent.value(1), F31C);
    EXPECT_TRUE(rig.callLamps.contains(QList<int>({5, 1, 0, 1})));
    EXPECT_TRUE(rig.callLamps.contains(QList<int>({5, 0, 1, 1})));
    EXPECT_EQ(rig.callLamps.size(), 48);
}

TEST(Monitor, RedLampBeforeAnyLinkIsNoLoss)
{
    MonitorRig rig;
    rig.monitor.loadTask(31 | 32);
    rig.monitor.linkLostReset();  // the lamp turns red when the port opens
    EXPECT_EQ(rig.monitor.cycle().holdCount(), 0);
    rig.monitor.onLinkUp(QStringLiteral("qrx"));
    rig.queue.run();
    EXPECT_EQ(rig.monitor.cycle().holdCount(), 0);
    rig.monitor.linkLostReset();
    rig.monitor.linkLostReset();  // red again without a link between: one hold only
    EXPECT_EQ(rig.monitor.cycle().holdCount(), 1);
}

TEST(Monitor, ValueClicksToggleTheCheckBoxAndAskAtOnce)
{
    // slot clicked, telegrams it puts at once, and which slots' check box flips
    struct Case { int slot; QList<QByteArray> sent; QList<int> toggled; } cases[] = {
        {PollCycle::LiftState, {F160}, {}},
        {PollCycle::OperatingHours, {}, {PollCycle::OperatingHours}},  // was on: off, no request
        {PollCycle::TripCounter, {}, {PollCycle::TripCounter}},
        {PollCycle::FaultCount, {}, {PollCycle::FaultCount, PollCycle::NewestFault}},
        {PollCycle::NewestFault, {}, {PollCycle::FaultCount, PollCycle::NewestFault}},
    };
    for (const Case &c : cases) {
        MonitorRig rig;
        rig.startLinked();
        rig.monitor.holdMonitor();  // keep the cycle out of it
        rig.faultRequests.clear();
        QList<bool> before;
        for (int s = 0; s < PollCycle::SlotCount; ++s) before << rig.monitor.cycle().slot(s).enabled;
        rig.monitor.valueClicked(c.slot);
        rig.queue.run();
        EXPECT_EQ(rig.queue.sent, c.sent) << "slot " << c.slot;
        EXPECT_TRUE(rig.faultRequests.isEmpty()) << "slot " << c.slot;
        for (int s = 0; s < PollCycle::SlotCount; ++s)
            EXPECT_EQ(rig.monitor.cycle().slot(s).enabled, c.toggled.contains(s) ? !before[s] : before[s]) << c.slot << "/" << s;

        // A second click turns the check box on again and asks right away.
        rig.queue.sent.clear();
        rig.monitor.valueClicked(c.slot);
        rig.queue.run();
        const QList<QByteArray> again = c.slot == PollCycle::OperatingHours ? QList<QByteArray>{F142}
                                        : c.slot == PollCycle::TripCounter  ? QList<QByteArray>{F140}
                                        : c.sent;
        EXPECT_EQ(rig.queue.sent, again) << "slot " << c.slot;
        // Not compared as lists: Qt 6.4 compares two empty int lists with a null memcmp (UBSan).
        const std::vector<int> faultRequests(rig.faultRequests.begin(), rig.faultRequests.end());
        EXPECT_EQ(faultRequests, (c.slot >= PollCycle::FaultCount ? std::vector<int>{4, 5} : std::vector<int>{})) << "slot " << c.slot;
    }
}

TEST(Monitor, ShaftFromTheParameterSetStartsTheLoopOnlyWhenLinked)
{
    monitor::ShaftView::Config config{};
    config[0] = 0x01;
    for (const bool linked : {false, true}) {
        MonitorRig rig;
        rig.linkUp = linked;
        rig.monitor.loadTask(31);
        rig.monitor.makeShaftFromSysMod(5, config);
        rig.queue.run();
        EXPECT_EQ(rig.builtTopFloor, 5);
        EXPECT_EQ(rig.builtConfig, config);
        EXPECT_EQ(rig.monitor.loopStarted(), linked);
    }

    // An existing shaft is only shown again, not rebuilt.
    MonitorRig rig;
    const int &shown = rig.shaft.shows;
    rig.monitor.makeShaftFromSysMod(5, config);
    rig.builtConfig = {};
    rig.monitor.makeShaftFromSysMod(7, config);
    EXPECT_EQ(rig.builtTopFloor, 5);
    EXPECT_EQ(shown, 1);
}

TEST(Monitor, ModemHelloRetriesStartAfreshForEachSession)
{
    MonitorRig rig;
    const int &stops = rig.partners.session.stops;
    // The hello after a link error goes through the channel to the lift chosen, as every request does.
    rig.queue.chosenMember = 2;
    const auto hellos = [&rig] { return int(rig.queue.sent.count(bytes({0xF0, 0x10, 0x70, 0x02, 0xF1, 0x00}))); };
    rig.queue.controller = [](const QByteArray &) { return bytes({0xF1, 0x02}); };  // a wrong answer
    const auto linkUp = [&rig] {
        rig.monitor.onLinkUp(QStringLiteral("qrx"));
        rig.queue.dropAll();  // the link error's flush takes the first hello
        rig.queue.sent.clear();
    };
    rig.monitor.linkToMst(MonitorControl::ModemLink);
    for (int session = 1; session <= 2; ++session) {
        linkUp();
        rig.monitor.modemRestart(QStringLiteral(" RESTART "));
        ASSERT_EQ(hellos(), 1) << "session " << session;
        EXPECT_EQ(stops, session - 1);
        rig.queue.answerNext();  // the wrong answer spends the second try: the session is stopped
        EXPECT_EQ(hellos(), 1);
        EXPECT_EQ(stops, session);
    }
    // Within a session the counter goes on: two restarts without an answer, and the third stops.
    linkUp();
    for (int i = 0; i < 3; ++i) rig.monitor.modemRestart(QStringLiteral(" RESTART "));
    EXPECT_EQ(hellos(), 2);
    EXPECT_EQ(stops, 3);
}

// While a write holds the line nothing may flush or restart: each click is
// refused, the shaft and the loop stay, and STOP stays pressed.
TEST(Monitor, WhileAWriteHoldsTheLineNothingRestarts)
{
    MonitorRig rig;
    rig.startLinked();
    rig.monitor.holdMonitor();
    rig.partners.queue.refusing = true;
    const int flushes = rig.partners.queue.flushes;
    EXPECT_FALSE(rig.monitor.monitorStart());
    EXPECT_FALSE(rig.monitor.autorunClicked(true));
    EXPECT_FALSE(rig.monitor.resetController());
    rig.monitor.stopButtonClicked(false);
    EXPECT_TRUE(rig.monitor.stopButtonPressed());
    EXPECT_EQ(rig.partners.queue.flushes, flushes);
    EXPECT_GT(rig.builtTopFloor, 0);
    EXPECT_FALSE(rig.monitor.resetInProgress());

    rig.partners.queue.refusing = false;
    rig.monitor.stopButtonClicked(false);
    EXPECT_FALSE(rig.monitor.stopButtonPressed());
}

// A call or its lamps' refresh that went unanswered asks the lamps again at the
// slot's next visit, so no lamp stays lit for a call the controller never got.
TEST(Monitor, ADroppedCallAsksTheLampsAgain)
{
    for (const bool lampsDropped : {false, true}) {
        MonitorRig rig;
        rig.startLinked();
        rig.queue.controller = [](const QByteArray &t) {
            return t.startsWith(bytes({0xF5, 0x55, 0x1E})) ? bytes({0xF1, 0x01}) : healthyLift(t);  // call taken
        };
        rig.monitor.cycle().setReady(PollCycle::AckLamps, false);
        rig.monitor.sendCall(1, 0, 1);
        if (lampsDropped) rig.queue.answerNext();  // the call is taken: its lamps are asked
        rig.queue.dropAll();
        EXPECT_TRUE(rig.monitor.cycle().slot(PollCycle::AckLamps).ready) << lampsDropped;
    }
}

TEST(Monitor, FaultFieldsOffShowNoStaleFault)
{
    MonitorRig rig;
    QMap<int, QString> fields;
    QObject::connect(&rig.monitor, &MonitorControl::valueShown, [&fields](int slot, const QString &text) { fields[slot] = text; });
    rig.startLinked();
    EXPECT_EQ(fields.value(PollCycle::FaultCount), QStringLiteral("3"));
    EXPECT_EQ(fields.value(PollCycle::NewestFault), QStringLiteral("(3) MN-.004"));
    EXPECT_EQ(rig.monitor.faultField().count(), 3);

    rig.monitor.setSlotEnabled(PollCycle::FaultCount, false);  // "16 Fehler" clicked off
    rig.faultRequests.clear();
    rig.ticks(24);  // TICKuERROR 20: due at the fourth visit
    EXPECT_EQ(fields.value(PollCycle::FaultCount), QString());
    EXPECT_EQ(fields.value(PollCycle::NewestFault), QStringLiteral("(3) "));
    EXPECT_TRUE(rig.faultRequests.isEmpty());
    EXPECT_FALSE(rig.monitor.cycle().slot(PollCycle::FaultCount).ledLit);
    EXPECT_FALSE(rig.monitor.cycle().slot(PollCycle::NewestFault).ledLit);

    // On again, the entry is back; stepped back before it goes off, the number counts from the offset.
    rig.monitor.setSlotEnabled(PollCycle::FaultCount, true);
    rig.ticks(24);
    EXPECT_EQ(fields.value(PollCycle::NewestFault), QStringLiteral("(3) MN-.004"));
    EXPECT_EQ(rig.monitor.faultField().stepBack(), 1);
    rig.monitor.setSlotEnabled(PollCycle::FaultCount, false);
    rig.ticks(24);
    EXPECT_EQ(fields.value(PollCycle::NewestFault), QStringLiteral("(2) "));
}

// The autorun click restarts the loop from any state: a shaft built anew, the
// slots re-armed and no hold left, with a request in flight dropped by its flush.
TEST(Monitor, AutorunClickLeavesTheLoopPolling)
{
    struct Case { const char *state; int task; bool keepShaft; } cases[] = {
        {"running", 31 | 32, false},
        {"held by the start settings", 31, false},
        {"held after a lost link", 31 | 32, false},
        {"running, shaft kept", 31 | 32, true},
    };
    for (const Case &c : cases) {
        MonitorRig rig;
        rig.monitor.setKeepShaft(c.keepShaft);
        const int &builds = rig.shaft.builds;
        rig.startLinked(c.task);
        if (QLatin1String(c.state) == QLatin1String("held after a lost link")) {
            rig.monitor.linkLostReset();
            rig.monitor.onLinkUp(QStringLiteral("qrx"));
            rig.queue.run();
        }
        const int buildsBefore = builds;
        rig.time.advance(PollCycle::TickMs);  // a poll in flight
        rig.monitor.autorunClicked(!rig.monitor.autorun());
        rig.queue.run();
        EXPECT_EQ(rig.monitor.cycle().holdCount(), 0) << c.state;
        EXPECT_EQ(builds, buildsBefore + (c.keepShaft ? 0 : 1)) << c.state;
        EXPECT_TRUE(rig.monitor.loopStarted()) << c.state;
        rig.queue.sent.clear();
        rig.ticks(60);
        EXPECT_GE(count(rig.queue.sent, F160), 9) << c.state;
        EXPECT_GE(count(rig.queue.sent, F31C), 9) << c.state;
    }
}
