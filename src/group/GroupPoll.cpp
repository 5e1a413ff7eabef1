#include "GroupPoll.h"

#include "core/Bytes.h"

#include <algorithm>
#include <utility>

namespace group {

namespace {
const QByteArray StateRequest = core::bytes({0xF1, 0x60});
const QByteArray LampsRequest = core::bytes({0xF3, 0x55, 0x1C, 0x00});
constexpr int StateAnswerLength = 7;
constexpr int LampsAnswerLength = 10;
constexpr int CallAnswerLength = 2;
constexpr int CarCallMode = 2;

// The zero-filled answer of a time-out counts as none.
bool isAnswer(const QByteArray &answer) { return !answer.isEmpty() && quint8(answer[0]) != 0; }
bool callAccepted(const QByteArray &answer) { return isAnswer(answer) && answer.size() > 1 && quint8(answer[1]) == 1; }

// One of the plan's requests: with its own short time-out, so a member that does not answer holds the line briefly.
core::Request timed(const QByteArray &telegram, int answerLength, core::AnswerProc onAnswer, core::DropProc onDropped)
{
    return core::Request{telegram, answerLength, std::move(onAnswer), std::move(onDropped), GroupPoll::AnswerTimeoutMs};
}
}  // namespace

GroupPoll::GroupPoll(core::TimerFactory &timers, core::Channel &channel, monitor::MonitorTextLists texts, QObject *parent)
    : QObject(parent), m_timers(timers), m_channel(channel), m_texts(std::move(texts)), m_tick(timers.createTimer())
{
    m_tick->setInterval(TickMs);
    m_tick->setCallback([this] { pump(); });
}

GroupPoll::~GroupPoll() = default;

GroupPoll::Current GroupPoll::current() const
{
    return [token = std::weak_ptr<char>(m_opening)] { return !token.expired(); };
}

const GroupMember *GroupPoll::member(int index) const
{
    for (const GroupMember &m : m_members)
        if (m.index == index) return &m;
    return nullptr;
}

void GroupPoll::open()
{
    if (m_open) return;
    m_open = true;
    m_opening = std::make_shared<char>();
    m_members.clear();
    m_plans.clear();
    m_absent.clear();
    m_trace.clear();
    m_inFlight = false;
    m_sweeping = true;
    m_tick->start();
    readNextBlock(0, 0);
}

void GroupPoll::close()
{
    if (!m_open) return;
    m_open = false;
    m_opening.reset();
    m_tick->stop();
    m_inFlight = false;
    m_sweeping = false;
    m_readMember = -1;
}

void GroupPoll::readNextBlock(int member, int block)
{
    m_readMember = member;
    const Current current = this->current();
    core::Request request = timed(monitor::ShaftConfiguration::request(block), monitor::ShaftConfiguration::AnswerLength,
                                  [this, current, member, block](const QByteArray &a) { if (current()) configAnswer(member, block, a); },
                                  [this, current, member, block] { if (current()) configAnswer(member, block, {}); });
    if (!m_channel.putTo(member, std::move(request))) readRefused(member);
}

void GroupPoll::configAnswer(int member, int block, const QByteArray &answer)
{
    if (block == 0) m_reading = {};
    if (!isAnswer(answer) || !m_reading.take(block, answer)) {
        memberRead(member, false);
        return;
    }
    if (block + 1 < monitor::ShaftConfiguration::BlockCount) {
        readNextBlock(member, block + 1);
        return;
    }
    memberRead(member, true);
}

void GroupPoll::readRefused(int member)
{
    // No link: the opening ends with the members read so far, and the rest are looked for later.
    const int last = m_sweeping ? MaxMembers - 1 : member;
    for (int m = member; m < last; ++m) lookAgainLater(m);
    memberRead(last, false);
}

void GroupPoll::memberRead(int member, bool found)
{
    if (found)
        addMember(member);
    else
        lookAgainLater(member);
    if (m_sweeping && member + 1 < MaxMembers) {
        readNextBlock(member + 1, 0);
        return;
    }
    m_readMember = -1;
    if (std::exchange(m_sweeping, false))
        emit membersRead();
    else if (found)
        emit memberFound(member);
    pump();
}

void GroupPoll::addMember(int member)
{
    std::erase_if(m_absent, [member](const Search &s) { return s.index == member; });
    GroupMember found;
    found.index = member;
    found.shaft = m_reading;
    const auto at = std::find_if(m_members.begin(), m_members.end(), [member](const GroupMember &m) { return m.index > member; });
    m_plans.insert(m_plans.begin() + (at - m_members.begin()), Plan{nowMs(), nowMs()});
    m_members.insert(at, found);
}

void GroupPoll::lookAgainLater(int member)
{
    auto search = std::find_if(m_absent.begin(), m_absent.end(), [member](const Search &s) { return s.index == member; });
    if (search == m_absent.end()) search = m_absent.insert(m_absent.end(), Search{member, 0, 0});
    search->dueMs = nowMs() + retryAfter(search->misses++);
}

qint64 GroupPoll::retryAfter(int misses)
{
    // A first miss may be the line's or a busy PC's: asked again at once, in the line's next gap.
    if (misses == 0) return 0;
    return std::min<qint64>(qint64(SilentRetryMs) << std::min(misses - 1, 8), SilentRetryMaxMs);
}

std::optional<size_t> GroupPoll::searchDue() const
{
    for (size_t i = 0; i < m_absent.size(); ++i)
        if (m_absent[i].dueMs <= nowMs()) return i;
    return std::nullopt;
}

std::optional<size_t> GroupPoll::retryDue() const
{
    for (size_t i = 0; i < m_plans.size(); ++i)
        if (silent(i) && m_plans[i].stateDueMs <= nowMs()) return i;
    return std::nullopt;
}

std::optional<size_t> GroupPoll::stateNeededSoon() const
{
    // A lift asked at `fine` or later can wait for the whole wait, and its own
    // exchange with another sender's ahead of it, within StateLimitMs; the
    // early ones stay fine while the others are asked.
    const qint64 fine = nowMs() + SilentCostMs + ExchangeAllowanceMs - StateLimitMs;
    static_assert(SilentCostMs + ExchangeAllowanceMs < StateLimitMs);
    std::optional<size_t> oldest;
    for (size_t i = 0; i < m_plans.size(); ++i) {
        if (silent(i) || m_plans[i].stateAskedMs >= fine) continue;
        if (!oldest || m_plans[i].stateAskedMs < m_plans[*oldest].stateAskedMs) oldest = i;
    }
    return oldest;
}

std::optional<size_t> GroupPoll::longestDue(Job job) const
{
    std::optional<size_t> best;
    qint64 bestDue = nowMs();
    for (size_t i = 0; i < m_plans.size(); ++i) {
        if (silent(i)) continue;
        const qint64 due = job == Job::State ? m_plans[i].stateDueMs : m_plans[i].lampsDueMs;
        if (due > bestDue || (best && due == bestDue)) continue;
        best = i;
        bestDue = due;
    }
    return best;
}

void GroupPoll::pump()
{
    if (!m_open || m_readMember >= 0 || m_inFlight) return;
    if (const auto state = longestDue(Job::State))
        put(int(*state), Job::State);
    else if (const auto lamps = longestDue(Job::Lamps))
        put(int(*lamps), Job::Lamps);
    else
        askSilent();
}

void GroupPoll::askSilent()
{
    // A member that may not answer is asked only when no lift waits for its turn.
    const auto retry = retryDue();
    const auto search = retry ? std::nullopt : searchDue();
    if (!retry && !search) return;
    // Each answering lift's state must be able to wait for it: those that
    // could not are asked first, early, one after the other.
    if (const auto early = stateNeededSoon())
        put(int(*early), Job::State, true);
    else if (retry)
        put(int(*retry), Job::State);
    else
        readNextBlock(m_absent[*search].index, 0);
}

bool GroupPoll::put(int slot, Job job, bool early)
{
    const Current current = this->current();
    const bool state = job == Job::State;
    core::Request request = timed(state ? StateRequest : LampsRequest, state ? StateAnswerLength : LampsAnswerLength,
                                  [this, current, slot, job](const QByteArray &a) { if (current()) answered(size_t(slot), job, a); },
                                  [this, current] {
                                      // A flush is no fault of the member: the job stays due and goes again.
                                      if (!current()) return;
                                      m_inFlight = false;
                                  });
    m_inFlight = true;
    if (!m_channel.putTo(m_members[size_t(slot)].index, std::move(request))) {
        m_inFlight = false;
        return false;
    }
    Plan &plan = m_plans[size_t(slot)];
    if (state) plan.stateAskedMs = nowMs();
    if (!early) (state ? plan.stateDueMs : plan.lampsDueMs) = nowMs() + (state ? StateIntervalMs : LampsIntervalMs);
    return true;
}

void GroupPoll::answered(size_t slot, Job job, const QByteArray &answer)
{
    m_inFlight = false;
    GroupMember &m = m_members[slot];
    if (!isAnswer(answer)) {
        missed(slot);
        pump();
        return;
    }
    m_plans[slot].misses = 0;
    m.lastAnswer = m_timers.clock().now();
    if (!m.answering) {
        m.answering = true;
        emit answeringChanged(m.index, true);
    }
    if (job == Job::State) {
        if (auto state = monitor::decodeLiftState(m_texts, answer)) {
            m.state = state;
            m_trace.add(m.index, nowMs(), state->floor);
        }
        emit stateChanged(m.index);
    } else {
        for (int f = 0; f < int(m.calls.size()); ++f) m.calls[size_t(f)] = core::byteAt(answer, f + 2);
        emit callsChanged(m.index);
    }
    pump();
}

void GroupPoll::missed(size_t slot)
{
    Plan &plan = m_plans[slot];
    plan.stateDueMs = nowMs() + retryAfter(plan.misses++);
    plan.lampsDueMs = plan.stateDueMs + 1;
    GroupMember &m = m_members[slot];
    if (!m.answering || plan.misses < 2) return;
    m.answering = false;
    emit answeringChanged(m.index, false);
}

void GroupPoll::callsDueNow(int member)
{
    for (size_t i = 0; i < m_members.size(); ++i)
        if ((member < 0 || m_members[i].index == member) && m_members[i].answering) m_plans[i].lampsDueMs = nowMs();
}

bool GroupPoll::placeLandingCall(int floor, int side, int mode)
{
    return m_channel.putTo(core::Channel::Unrouted,
                           {monitor::callTelegram(floor, side, mode), CallAnswerLength,
                            [this, current = current()](const QByteArray &a) {
                                // The group gave it to one of its lifts: every lift's lamps are asked.
                                if (current() && callAccepted(a)) callsDueNow(-1);
                            },
                            // Dropped: the lamps are asked again, so none shows a call the group never got.
                            [this, current = current()] { if (current()) callsDueNow(-1); }});
}

bool GroupPoll::placeCarCall(int member, int floor, int side)
{
    return m_channel.putTo(member, {monitor::callTelegram(floor, side, CarCallMode), CallAnswerLength,
                                    [this, current = current(), member](const QByteArray &a) {
                                        if (current() && callAccepted(a)) callsDueNow(member);
                                    },
                                    [this, current = current(), member] { if (current()) callsDueNow(member); }});
}

}  // namespace group
