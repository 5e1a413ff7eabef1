#pragma once

#include "AnswerSource.h"
#include "record/CaptureReader.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace sim {

// A recorded session played back: each request gets the recorded answers to
// the same request one after the other, in recorded order (from the first
// again once they are used up), each with its recorded delay unless fast.
// Each request keeps its own place, so a program that asks in another mix
// still sees every lift state in the order the recording holds them. A
// request the recording does not hold gets no answer; neither does one that
// was not answered when recorded.
class ReplayScript : public AnswerSource {
public:
    struct Exchange {
        QByteArray request;               // as it went on the line, group prefix included
        std::optional<QByteArray> answer;
        int delayMs = 0;                  // from the request to its answer
    };

    explicit ReplayScript(const record::Capture &capture);
    static ReplayScript fromFile(const QString &path, QString *problem = nullptr);

    std::optional<QByteArray> answer(const RoutedTelegram &request) override;
    // The recorded delay less the time the answer itself takes on the line.
    int answerDelayMs() const override;

    void setFast(bool fast) { m_fast = fast; }
    void setBaud(int baud) { m_baud = qMax(50, baud); }
    // On the framed line an answer takes fewer line bytes than on the 401 line.
    void setFramed(bool framed) { m_framed = framed; }
    const QList<Exchange> &exchanges() const { return m_exchanges; }
    bool isEmpty() const { return m_exchanges.isEmpty(); }

private:
    QList<Exchange> m_exchanges;
    // Per request: where its exchanges are, and which of them answers next.
    QHash<QByteArray, QList<int>> m_byRequest;
    QHash<QByteArray, int> m_next;
    int m_lastDelayMs = 0;
    int m_lastSize = 0;
    int m_baud = 19200;
    bool m_fast = false;
    bool m_framed = false;
};

}  // namespace sim
