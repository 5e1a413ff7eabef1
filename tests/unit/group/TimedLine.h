#pragma once

#include "core/Bytes.h"
#include "core/Channel.h"
#include "core/Timer.h"
#include "protocol/Codes.h"

#include <QByteArray>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <utility>
#include <set>
#include <vector>

// The channel as the cable paces it, on virtual time: one request on the line at
// a time, each taking its bytes at the 401 line's 960 bytes/s plus the queue's
// settling (50 ms unless set). A member in `silent` gives the zero-filled answer
// of a time-out after the request's own time-out (2 s without one); a member in
// `lateMs` answers after that long. As the queue does, a request with a time-out
// of its own that ran out keeps the line as long again for its late answer,
// which goes nowhere. Every request is answered through `controller` (member
// -1: the group controller itself).
struct TimedLine : core::Channel {
    static constexpr int SettleMs = 50;
    static constexpr int TimeoutMs = 2000;

    explicit TimedLine(core::VirtualTime &time) : time(time), shot(time.createTimer())
    {
        shot->setSingleShot(true);
        shot->setCallback([this] { finishHead(); });
    }

    int member() const override { return Unrouted; }
    bool putTo(int member, core::Request request) override
    {
        if (refusing) return false;
        ++asked[member];
        request.telegram = protocol::routedTo(member, request.telegram);
        queue.push_back({member, std::move(request)});
        maxQueued = std::max(maxQueued, int(queue.size()));
        if (queue.size() == 1) startHead();
        return true;
    }

    // The telegram without its group prefix.
    static QByteArray plain(const QByteArray &t) { return core::byteAt(t, 0) == 0xF0 && t.size() > 4 ? t.mid(4) : t; }

    core::VirtualTime &time;
    std::function<QByteArray(int member, const QByteArray &telegram)> controller;
    std::set<int> silent;
    std::map<int, int> lateMs;
    std::map<int, int> asked;  // requests put for each member
    bool refusing = false;
    int settleMs = SettleMs;
    int maxQueued = 0;
    struct Queued {
        int member;
        core::Request request;
    };
    std::deque<Queued> queue;

private:
    // How long the head's member takes to answer; -1: never.
    int answerMs(const Queued &head) const
    {
        if (silent.count(head.member) > 0) return -1;
        const int bytes = int(head.request.telegram.size()) + head.request.answerLength;
        const auto late = lateMs.find(head.member);
        return late != lateMs.end() ? late->second : settleMs + (bytes * 1000 + 959) / 960;
    }
    int timeoutMs(const Queued &head) const { return head.request.timeoutMs > 0 ? head.request.timeoutMs : TimeoutMs; }
    void startHead()
    {
        if (holding) return;
        const int answer = answerMs(queue.front());
        const int timeout = timeoutMs(queue.front());
        shot->start(answer >= 0 && answer <= timeout ? answer : timeout);
    }
    void finishHead()
    {
        if (std::exchange(holding, false)) {
            if (!queue.empty()) startHead();
            return;
        }
        Queued head = std::move(queue.front());
        queue.pop_front();
        const int answerAfter = answerMs(head);
        const bool timedOut = answerAfter < 0 || answerAfter > timeoutMs(head);
        const QByteArray answer = timedOut || !controller ? QByteArray(head.request.answerLength, '\0')
                                                          : controller(head.member, plain(head.request.telegram));
        if (timedOut && head.request.timeoutMs > 0) {
            // The late answer, if it comes, ends the wait early.
            holding = true;
            const int wait = head.request.timeoutMs;
            shot->start(answerAfter >= 0 ? std::min(answerAfter - head.request.timeoutMs, wait) : wait);
        } else if (!queue.empty()) {
            startHead();
        }
        if (head.request.onAnswer) head.request.onAnswer(answer);
    }

    std::unique_ptr<core::Timer> shot;
    bool holding = false;  // the line waits for a late answer
};

// Another sender beside the one under test, polling like the monitor's cycle:
// a state request 300 ms after each answer, each one's wait for its answer kept.
struct PollingSender {
    explicit PollingSender(TimedLine &line) : line(line) {}
    void ask()
    {
        const qint64 put = line.time.elapsedMs();
        line.put(7, [this, put](const QByteArray &) {
            waits.push_back(line.time.elapsedMs() - put);
            line.time.singleShot(300, [this] { ask(); });
        }, core::bytes({0xF1, 0x60}), core::DropProc::nothingWaits());
    }
    qint64 longestWait() const { return waits.empty() ? 0 : *std::max_element(waits.begin(), waits.end()); }

    TimedLine &line;
    std::vector<qint64> waits;
};
