#pragma once

#include <QByteArray>

#include <functional>

namespace comlink {

// The byte stream a framing layer runs on: what it sends, what it reads, and
// the one reader told how many bytes wait. The port is the real one; tests
// hand in a buffer.
class PortStream {
public:
    virtual ~PortStream() = default;
    virtual bool sendString(const QByteArray &data) = 0;
    virtual QByteArray readChars(int count) = 0;
    // Installs (non-empty) or removes (empty) the one reader of arrivals.
    virtual void setRxHook(std::function<void(int count)> hook) = 0;
};

}  // namespace comlink
