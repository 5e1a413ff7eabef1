#include "ReplayScript.h"

namespace sim {

namespace {
// A recorded delay longer than this was a pause of the program, not the controller's.
constexpr qint64 MaxDelayUs = 10LL * 1000 * 1000;
}  // namespace

ReplayScript::ReplayScript(const record::Capture &capture)
{
    using record::Direction;
    using record::Outcome;
    std::optional<record::CaptureRecord> pending;
    for (const record::CaptureRecord &r : capture.records) {
        const record::PacketHeader &h = r.packet.header;
        if (h.direction == Direction::ToController) {
            // A request whose end was never recorded goes unanswered.
            if (pending) m_exchanges.append({pending->packet.data, std::nullopt, 0});
            pending = r;
        } else if (h.direction == Direction::FromController && pending) {
            Exchange exchange{pending->packet.data, std::nullopt, 0};
            if (h.outcome == Outcome::Answer) {
                exchange.answer = r.packet.data;
                exchange.delayMs = int(qBound<qint64>(0, r.timeUs - pending->timeUs, MaxDelayUs) / 1000);
            }
            m_exchanges.append(exchange);
            pending.reset();
        }
    }
    if (pending) m_exchanges.append({pending->packet.data, std::nullopt, 0});
}

ReplayScript ReplayScript::fromFile(const QString &path, QString *problem)
{
    const record::Capture capture = record::readCaptureFile(path);
    if (problem) *problem = capture.problem;
    return ReplayScript(capture);
}

std::optional<QByteArray> ReplayScript::answer(const RoutedTelegram &request)
{
    QByteArray telegram = request.telegram;
    if (request.lift) telegram.prepend(QByteArray("\xF0\x10\x70", 3) + char(*request.lift));
    const int count = int(m_exchanges.size());
    for (int step = 0; step < count; ++step) {
        const int i = (m_next + step) % count;
        if (m_exchanges[i].request != telegram) continue;
        m_next = (i + 1) % count;
        m_lastDelayMs = m_exchanges[i].delayMs;
        m_lastSize = m_exchanges[i].answer ? int(m_exchanges[i].answer->size()) : 0;
        return m_exchanges[i].answer;
    }
    m_lastDelayMs = 0;
    m_lastSize = 0;
    return std::nullopt;
}

int ReplayScript::answerDelayMs() const
{
    if (m_fast) return 0;
    // Each answer byte is two nibbles, each one line byte of ten bits.
    const int lineMs = m_lastSize * 2 * 10 * 1000 / m_baud;
    return qMax(0, m_lastDelayMs - lineMs);
}

}  // namespace sim
