#pragma once

#include "core/Channel.h"

#include <QObject>

#include <memory>

namespace group {

// Whether the controller that named itself a group member stands in a group
// worth an overview: each member is asked for its state in turn, with the
// overview's short time-out, until two have answered. A single controller that
// answers the group question finds one, and its monitor goes on alone; while
// the survey runs, its one request at a time waits in line with the monitor's.
class GroupSurvey : public QObject {
    Q_OBJECT
public:
    static constexpr int MembersWanted = 2;

    explicit GroupSurvey(core::Channel &channel, QObject *parent = nullptr);
    ~GroupSurvey() override;

    // Asks the members; ignored while a survey runs.
    void start();
    bool running() const { return m_member >= 0; }

signals:
    // Two members answered: the overview is worth opening.
    void groupFound();
    // Every member was asked and fewer than two answered, or the line refused or dropped a request.
    void noGroup();

private:
    void ask();
    void answered(const QByteArray &answer);
    void end(bool found);

    core::Channel &m_channel;
    int m_member = -1;  // the member asked now, -1 when idle
    int m_answering = 0;
    // Lives as long as one survey: an answer after its end is ignored.
    std::shared_ptr<char> m_survey;
};

}  // namespace group
