#pragma once

#include "comlink/SerialLine.h"
#include "core/Timer.h"

#include <QString>

#include <functional>
#include <memory>

namespace fleet {

// Puts a modem line on-hook after a visit that could not end its own call
// (stopped, or gone without its summary), so the next visit on the line never
// finds the modem off-hook: DTR low for a moment, or where the line has no
// DTR, the escape and ATH, as the program itself hangs up.
class LineHangUp {
public:
    static constexpr int DtrDropMs = 500;
    static constexpr int GuardMs = 1000;  // silence around the escape "+++"

    LineHangUp(core::TimerFactory &timers, std::unique_ptr<comlink::SerialLine> line);
    ~LineHangUp();

    // Calls done once the line is on-hook and closed, with an empty text, or with why it could not be hung up.
    void start(const QString &device, std::function<void(const QString &error)> done);

private:
    void after(int ms, std::function<void()> step);
    void finish(const QString &error);

    std::unique_ptr<comlink::SerialLine> m_line;
    std::unique_ptr<core::Timer> m_timer;
    std::function<void(const QString &)> m_done;
};

}  // namespace fleet
