#include "ReplayScript.h"

namespace sim {

namespace {
// A recorded delay longer than this was a pause of the program, not the controller's.
constexpr qint64 MaxDelayUs = 10LL * 1000 * 1000;
// SOH, ACK, STX, length, header's checksum byte and the ACK of the frame.
constexpr int FrameOverheadBytes = 6;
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
    for (int i = 0; i < m_exchanges.size(); ++i) m_byRequest[m_exchanges[i].request].append(i);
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
    const auto found = m_byRequest.constFind(telegram);
    if (found == m_byRequest.constEnd()) {
        m_lastDelayMs = 0;
        m_lastSize = 0;
        return std::nullopt;
    }
    int &next = m_next[telegram];
    const Exchange &exchange = m_exchanges[found->at(next % found->size())];
    next = (next + 1) % found->size();
    m_lastDelayMs = exchange.delayMs;
    m_lastSize = exchange.answer ? int(exchange.answer->size()) : 0;
    return exchange.answer;
}

int ReplayScript::answerDelayMs() const
{
    if (m_fast) return 0;
    // On the 401 line each answer byte is two nibbles, each one line byte of
    // ten bits; a frame sends it whole, behind the SOH/ACK handshake and the
    // frame's own four bytes.
    const int lineBytes = m_framed ? m_lastSize + FrameOverheadBytes : m_lastSize * 2;
    const int lineMs = lineBytes * 10 * 1000 / m_baud;
    return qMax(0, m_lastDelayMs - lineMs);
}

}  // namespace sim
