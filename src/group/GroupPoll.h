#pragma once

#include "GroupTrace.h"
#include "core/Channel.h"
#include "core/Timer.h"
#include "monitor/LiftState.h"

#include <QDateTime>
#include <QObject>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace group {

// What the overview knows of one lift controller of the group.
struct GroupMember {
    int index = 0;                         // 0..3, the k of F0 10 70 k
    monitor::ShaftConfiguration shaft;     // read once at opening
    std::optional<monitor::LiftStateView> state;
    std::array<quint8, 8> calls{};         // acknowledge block bytes of floors 0..7
    bool answering = true;
    QDateTime lastAnswer;                  // invalid until the first state answer
};

// The overview's own polling plan. It asks each member of the group for its
// lift state (F1 60) and acknowledge lamps (F3 55 1C 00) through the one
// channel, routed to that member, with never more than one request of its own
// queued: whatever else wants the line waits behind one exchange at most.
// A due state goes before any lamps, so a lamp request never delays a state
// by more than its own exchange; among the same kind, the one that waited
// longest goes first. Each request has a short time-out of its own, after
// which the queue keeps the line as long again for a late answer to be thrown
// away. A member that stops answering is asked again at once, then only now
// and then, and a member that did not answer at the opening is looked for
// again as rarely and gets its column once it answers; either is asked only
// when no answering lift's request is due and each answering lift's state can
// wait for the whole time-out without passing StateLimitMs, asking a state
// early when one could not.
class GroupPoll : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxMembers = 4;
    static constexpr int TickMs = 50;
    static constexpr int StateIntervalMs = 500;
    static constexpr int LampsIntervalMs = 1000;
    // A silent or absent member is asked again at once after its first miss, then
    // after this, doubled with every further miss up to the last; it greys out at its second miss.
    static constexpr int SilentRetryMs = 5000;
    static constexpr int SilentRetryMaxMs = 40000;
    // A member answers a state or a configuration block within 15 to 50 ms on a 19200-baud line.
    static constexpr int AnswerTimeoutMs = 130;
    // The line a request to a member that may not answer can hold: its time-out and the late answer's wait.
    static constexpr int SilentCostMs = 2 * AnswerTimeoutMs;
    // Each answering lift's state at least this often, whatever the others do.
    static constexpr int StateLimitMs = 600;
    // What a lift's own exchange and another sender's ahead of it take after a silent member's wait.
    static constexpr int ExchangeAllowanceMs = 130;

    GroupPoll(core::TimerFactory &timers, core::Channel &channel, monitor::MonitorTextLists texts,
              QObject *parent = nullptr);
    ~GroupPoll() override;

    // Reads each member's configuration, then polls the members that answered.
    void open();
    // Stops the plan; answers still on their way are ignored.
    void close();
    bool isOpen() const { return m_open; }
    // True while the opening reads the configurations.
    bool reading() const { return m_sweeping; }

    const std::vector<GroupMember> &members() const { return m_members; }
    const GroupMember *member(int index) const;
    const GroupTrace &trace() const { return m_trace; }
    // The plan's clock, on which the trace's points lie.
    qint64 nowMs() const { return m_timers.clock().elapsedMs(); }

    // A landing call goes to the group controller itself, which assigns it to a lift.
    bool placeLandingCall(int floor, int side, int mode);
    // A car call goes to the member's own controller.
    bool placeCarCall(int member, int floor, int side);

signals:
    // The configurations are read; members() holds those that answered.
    void membersRead();
    // A member that did not answer at the opening answered later and joined members().
    void memberFound(int member);
    void stateChanged(int member);
    void callsChanged(int member);
    void answeringChanged(int member, bool answering);

private:
    enum class Job { State, Lamps };
    // True while the opening a request was made in lasts (and this object with it).
    using Current = std::function<bool()>;
    Current current() const;
    struct Plan {
        qint64 stateDueMs = 0;
        qint64 lampsDueMs = 0;
        qint64 stateAskedMs = -1;  // the last state request, early ones too
        int misses = 0;
    };
    // A member without a column, whose configuration is read again when due.
    struct Search {
        int index = 0;
        qint64 dueMs = 0;
        int misses = 0;
    };
    static qint64 retryAfter(int misses);

    void readNextBlock(int member, int block);
    void configAnswer(int member, int block, const QByteArray &answer);
    void readRefused(int member);
    void memberRead(int member, bool found);
    void addMember(int member);
    void lookAgainLater(int member);
    // The absent member whose search is due, if any.
    std::optional<size_t> searchDue() const;
    // The silent member whose retry is due, if any.
    std::optional<size_t> retryDue() const;
    // An answering lift whose state would pass StateLimitMs while the line waits for a silent member.
    std::optional<size_t> stateNeededSoon() const;
    void pump();
    // Asks a silent member again, or looks for an absent one, when due; first,
    // early, the states that could not wait for it.
    void askSilent();
    bool silent(size_t slot) const { return m_plans[slot].misses > 0; }
    // The answering member whose job of this kind waited longest, if one is due.
    std::optional<size_t> longestDue(Job job) const;
    // An early state leaves the lift's turns where they were, so early lifts do not bunch up.
    bool put(int slot, Job job, bool early = false);
    void answered(size_t slot, Job job, const QByteArray &answer);
    void missed(size_t slot);
    void callsDueNow(int member);

    core::TimerFactory &m_timers;
    core::Channel &m_channel;
    monitor::MonitorTextLists m_texts;
    std::unique_ptr<core::Timer> m_tick;
    std::vector<GroupMember> m_members;
    std::vector<Plan> m_plans;  // one for each of m_members, in the same order
    std::vector<Search> m_absent;
    GroupTrace m_trace;
    bool m_open = false;
    bool m_inFlight = false;
    bool m_sweeping = false;  // the opening's read of every member's configuration
    int m_readMember = -1;    // whose configuration is being read, or -1
    monitor::ShaftConfiguration m_reading;
    // Lives as long as one opening: answers of an earlier one, or after the end, are ignored.
    std::shared_ptr<char> m_opening;
};

}  // namespace group
