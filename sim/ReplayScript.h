#pragma once

#include "AnswerSource.h"
#include "record/CaptureReader.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace sim {

// A recorded session played back: each request gets the recorded answer to
// the same request, taken in recorded order (the next one after the last
// answer given, or from the start again once the recording is used up), and
// with its recorded delay unless fast. A request the recording does not hold
// gets no answer; neither does one that was not answered when recorded.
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
    const QList<Exchange> &exchanges() const { return m_exchanges; }
    bool isEmpty() const { return m_exchanges.isEmpty(); }

private:
    QList<Exchange> m_exchanges;
    int m_next = 0;
    int m_lastDelayMs = 0;
    int m_lastSize = 0;
    int m_baud = 19200;
    bool m_fast = false;
};

}  // namespace sim
