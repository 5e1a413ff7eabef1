#pragma once

namespace monitor {

// The transfer queue as the monitor drives it: a flush drops every request
// waiting (each ends through its failure path); a start holds the queue for
// the given time before it sends again.
class TransferControl {
public:
    virtual ~TransferControl() = default;
    // A flush asked for by the user or a restart: refused (false) while a
    // write to the controller holds the line, and the user is told why.
    virtual bool flushQueue() = 0;
    // Whether something may cut into the line now: false while a write holds
    // it, and the user is told why.
    virtual bool mayInterrupt() = 0;
    // The link is gone: everything waiting is dropped, whatever held the line.
    virtual void dropAll() = 0;
    virtual void transferStart(int ms) = 0;
};

}  // namespace monitor
