#pragma once

#include "TelegramReader.h"

#include <QByteArray>

#include <optional>

namespace sim {

// Where the controller's end of the line takes its answers: the modelled
// command set, or a recorded session played back.
class AnswerSource {
public:
    virtual ~AnswerSource() = default;
    // The answer to a request, or nullopt when none is given.
    virtual std::optional<QByteArray> answer(const RoutedTelegram &request) = 0;
    // How long the last answer waits before it goes on the line.
    virtual int answerDelayMs() const { return 0; }
};

}  // namespace sim
