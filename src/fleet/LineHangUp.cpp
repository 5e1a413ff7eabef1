#include "LineHangUp.h"

namespace fleet {

LineHangUp::LineHangUp(core::TimerFactory &timers, std::unique_ptr<comlink::SerialLine> line)
    : m_line(std::move(line)), m_timer(timers.createTimer())
{
    m_timer->setSingleShot(true);
}

LineHangUp::~LineHangUp()
{
    if (m_line->isOpen()) m_line->close();
}

void LineHangUp::start(const QString &device, std::function<void(const QString &)> done)
{
    m_done = std::move(done);
    if (!m_line->open(device)) return finish(device + QStringLiteral(": ") + m_line->errorText());
    if (m_line->setDtr(false)) {
        after(DtrDropMs, [this] {
            m_line->setDtr(true);
            finish({});
        });
        return;
    }
    after(GuardMs, [this] {
        m_line->write(QByteArrayLiteral("+++"));
        after(GuardMs, [this] {
            m_line->write(QByteArrayLiteral("ATH\r"));
            after(DtrDropMs, [this] { finish({}); });
        });
    });
}

void LineHangUp::after(int ms, std::function<void()> step)
{
    m_timer->setCallback(std::move(step));
    m_timer->start(ms);
}

void LineHangUp::finish(const QString &error)
{
    if (m_line->isOpen()) m_line->close();
    if (auto done = std::exchange(m_done, {})) done(error);
}

}  // namespace fleet
