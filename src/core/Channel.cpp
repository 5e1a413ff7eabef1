#include "Channel.h"

namespace core {

bool putWrite(Channel &channel, const QString &what, Request request)
{
    const ChainHold hold = holdChain(channel, what);
    if (!*hold) return false;
    AnswerProc onAnswer = [hold, proc = std::move(request.onAnswer)](const QByteArray &answer) {
        hold->reset();
        if (proc) proc(answer);
    };
    DropProc onDropped = [hold, proc = std::move(request.onDropped)] {
        hold->reset();
        proc();
    };
    const bool queued = (*hold)->put(Request{request.telegram, request.answerLength,
                                             request.answerLength > 0 ? std::move(onAnswer) : AnswerProc{},
                                             std::move(onDropped)});
    // Unanswered requests end as they go out; so does a refused one.
    if (!queued || request.answerLength == 0) hold->reset();
    return queued;
}

}  // namespace core
