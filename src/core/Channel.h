#pragma once

#include "core/Transfer.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace core {

// What a request's owner does when a flush or a lost link takes the request off
// the queue unanswered. It has no default, so no sender can forget it: a
// request whose owner waits for nothing says so with nothingWaits().
class DropProc {
public:
    template <typename Proc, typename = std::enable_if_t<std::is_invocable_v<Proc &>>>
    DropProc(Proc proc) : m_proc(std::move(proc))  // NOLINT: a procedure converts, nothing else
    {
    }
    // The sender keeps no state that waits for the answer (a key press, a fill).
    static DropProc nothingWaits() { return DropProc(std::function<void()>{}); }
    void operator()() const
    {
        if (m_proc) m_proc();
    }

private:
    std::function<void()> m_proc;
};

// One request to the controller and how it ends. A request once queued ends
// exactly once: onAnswer gets its answer, or onDropped runs when a flush or a
// lost link took it off the queue unanswered. A request without an answer
// (answerLength 0) ends when it goes out.
struct Request {
    QByteArray telegram;
    int answerLength = 0;
    AnswerProc onAnswer;
    DropProc onDropped;
    int timeoutMs = 0;  // 0: the queue's own
};

class WriteHold;

// The way to the controller: every request goes to the group member chosen
// for the whole program, unless its sender names another.
class Channel {
public:
    // The controller on the line itself, no group prefix.
    static constexpr int Unrouted = -1;

    virtual ~Channel() = default;
    // The member every request goes to now; Unrouted outside a group.
    virtual int member() const = 0;
    // Queues a request for a member; true when queued. A refused request
    // calls neither of its procedures.
    virtual bool putTo(int member, Request request) = 0;
    // A chain that changes the controller takes the line for itself until the
    // hold is destroyed: meanwhile only the hold's own requests go out, and
    // whatever would flush the queue or restart the monitor is refused. Empty
    // when another write holds the line (the refusal is told to the user).
    // `what` names the write for the user. A plain channel holds nothing.
    virtual std::unique_ptr<WriteHold> holdForWrite(const QString &what);

    bool put(Request request) { return putTo(member(), std::move(request)); }
    bool put(int answerLength, AnswerProc onAnswer, const QByteArray &telegram, DropProc onDropped)
    {
        return put(Request{telegram, answerLength, std::move(onAnswer), std::move(onDropped)});
    }
};

// The line held by one write: its requests go to the member chosen when it
// was taken. Destroying it lets go of the line.
class WriteHold : public Channel {
public:
    explicit WriteHold(Channel &inner) : m_inner(inner), m_member(inner.member()) {}
    int member() const override { return m_member; }
    // A chain pinned to a member writes to that member.
    void pinTo(int member) { m_member = member; }
    bool putTo(int member, Request request) override { return m_inner.putTo(member, std::move(request)); }
    // A write holds the line once; a nested write runs inside it.
    std::unique_ptr<WriteHold> holdForWrite(const QString &) override { return std::make_unique<WriteHold>(*this); }

protected:
    Channel &m_inner;

private:
    int m_member;
};

inline std::unique_ptr<WriteHold> Channel::holdForWrite(const QString &) { return std::make_unique<WriteHold>(*this); }

// A write chain's hold, shared by its steps: the step that ends the chain, or
// a drop, resets it and so lets go of the line. (The queue keeps a copy of its
// last request, so a hold captured by procedures alone could outlive its chain.)
using ChainHold = std::shared_ptr<std::unique_ptr<WriteHold>>;
inline ChainHold holdChain(Channel &channel, const QString &what)
{
    return std::make_shared<std::unique_ptr<WriteHold>>(channel.holdForWrite(what));
}

// Puts one request that changes the controller: the line is held for it until
// its answer or its drop. False when it could not be queued.
bool putWrite(Channel &channel, const QString &what, Request request);

// A chain of requests (a transfer, a fetch) keeps the member it started with,
// so a member chosen meanwhile never gets the rest of it.
class PinnedChannel : public Channel {
public:
    // Unrouted until pinned, so it may be made before the channel it wraps.
    explicit PinnedChannel(Channel &inner) : m_inner(inner) {}
    // Pins the member chosen now, at the start of a new chain.
    void pin() { m_member = m_inner.member(); }
    void pinTo(int member) { m_member = member; }
    int member() const override { return m_member; }
    bool putTo(int member, Request request) override { return m_inner.putTo(member, std::move(request)); }
    std::unique_ptr<WriteHold> holdForWrite(const QString &what) override
    {
        std::unique_ptr<WriteHold> hold = m_inner.holdForWrite(what);
        if (hold) hold->pinTo(m_member);
        return hold;
    }

private:
    Channel &m_inner;
    int m_member = Unrouted;
};

}  // namespace core
