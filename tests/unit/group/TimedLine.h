#pragma once

#include "core/Bytes.h"
#include "core/Channel.h"
#include "core/Timer.h"
#include "protocol/Codes.h"

#include <QByteArray>

#include <deque>
#include <functional>
#include <set>

// The channel as the cable paces it, on virtual time: one request on the line at
// a time, each taking its bytes at the 401 line's 960 bytes/s plus the queue's
// settling (50 ms unless set); a member in `silent` gives the zero-filled answer of a time-out
// after 2 s. Every request is answered through `controller` (member -1: the group
// controller itself).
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
    bool refusing = false;
    int settleMs = SettleMs;
    int maxQueued = 0;
    struct Queued {
        int member;
        core::Request request;
    };
    std::deque<Queued> queue;

private:
    void startHead()
    {
        const Queued &head = queue.front();
        const bool quiet = silent.count(head.member) > 0;
        const int bytes = int(head.request.telegram.size()) + head.request.answerLength;
        shot->start(quiet ? TimeoutMs : settleMs + (bytes * 1000 + 959) / 960);
    }
    void finishHead()
    {
        Queued head = std::move(queue.front());
        queue.pop_front();
        const bool quiet = silent.count(head.member) > 0;
        const QByteArray answer = quiet || !controller ? QByteArray(head.request.answerLength, '\0')
                                                       : controller(head.member, plain(head.request.telegram));
        if (!queue.empty()) startHead();
        if (head.request.onAnswer) head.request.onAnswer(answer);
    }

    std::unique_ptr<core::Timer> shot;
};
