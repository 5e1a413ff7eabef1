#include "GroupSurvey.h"

#include "GroupPoll.h"
#include "core/Bytes.h"

#include <utility>

namespace group {

namespace {
const QByteArray StateRequest = core::bytes({0xF1, 0x60});
constexpr int StateAnswerLength = 7;
}  // namespace

GroupSurvey::GroupSurvey(core::Channel &channel, QObject *parent) : QObject(parent), m_channel(channel) {}

GroupSurvey::~GroupSurvey() = default;

void GroupSurvey::start()
{
    if (running()) return;
    m_survey = std::make_shared<char>();
    m_member = 0;
    m_answering = 0;
    ask();
}

void GroupSurvey::ask()
{
    const auto current = [token = std::weak_ptr<char>(m_survey)] { return !token.expired(); };
    core::Request request{StateRequest, StateAnswerLength,
                          [this, current](const QByteArray &answer) { if (current()) answered(answer); },
                          // A flush or a lost link ends it without a verdict; the next group answer asks again.
                          [this, current] { if (current()) end(false); },
                          GroupPoll::AnswerTimeoutMs};
    if (!m_channel.putTo(m_member, std::move(request))) end(false);
}

void GroupSurvey::answered(const QByteArray &answer)
{
    // The zero-filled answer of a time-out counts as none.
    if (!answer.isEmpty() && quint8(answer[0]) != 0) ++m_answering;
    if (m_answering >= MembersWanted) return end(true);
    // Stops as soon as the members left cannot make up the number.
    if (++m_member >= GroupPoll::MaxMembers || m_answering + GroupPoll::MaxMembers - m_member < MembersWanted) return end(false);
    ask();
}

void GroupSurvey::end(bool found)
{
    m_member = -1;
    m_survey.reset();
    if (found)
        emit groupFound();
    else
        emit noGroup();
}

}  // namespace group
