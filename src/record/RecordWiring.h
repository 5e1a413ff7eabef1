#pragma once

#include "SessionRecorder.h"
#include "core/Reports.h"
#include "protocol/ControllerChannel.h"
#include "protocol/TransferQueue.h"

namespace record {

inline Outcome outcomeOf(protocol::RequestEnd end)
{
    switch (end) {
    case protocol::RequestEnd::Refused: return Outcome::Refused;
    case protocol::RequestEnd::Dropped: return Outcome::Dropped;
    case protocol::RequestEnd::TimedOut: break;
    }
    return Outcome::TimedOut;
}

// The recorder hears the one channel: each telegram as it goes on the line,
// its answer, and how a request ended without one. The route is read as the
// telegram goes out: the queue's mode, or the network when the port is one
// (a comlink::ComPort, or anything else that says isNetworkLine()).
template <class Port>
void wireRecorder(SessionRecorder &recorder, protocol::TransferQueue &queue, protocol::ControllerChannel &channel,
                  const Port &port)
{
    QObject::connect(&queue, &protocol::TransferQueue::requestSent, &recorder,
                     [&recorder, &queue, &port](const QByteArray &telegram) {
                         if (!recorder.isRecording()) return;
                         recorder.setRoute(port.isNetworkLine() ? Route::Network
                                           : queue.mode() == 2  ? Route::Cable401
                                                                : Route::Framed);
                         recorder.noteRequest(telegram);
                     });
    QObject::connect(&queue, &protocol::TransferQueue::answerArrived, &recorder, &SessionRecorder::noteAnswer);
    QObject::connect(&queue, &protocol::TransferQueue::requestEnded, &recorder,
                     [&recorder](const QByteArray &telegram, protocol::RequestEnd end) { recorder.noteEnded(telegram, outcomeOf(end)); });
    QObject::connect(&channel, &protocol::ControllerChannel::refused, &recorder,
                     [&recorder](const QByteArray &telegram) { recorder.noteEnded(telegram, Outcome::Refused); });
    // The main log says where a recording goes and why it ended early.
    QObject::connect(&recorder, &SessionRecorder::started, &recorder,
                     [](const QString &path) { core::reports().write(QStringLiteral("Aufzeichnung: ") + path); });
    QObject::connect(&recorder, &SessionRecorder::fileChanged, &recorder,
                     [](const QString &path) { core::reports().write(QStringLiteral("Aufzeichnung weiter in: ") + path); });
    QObject::connect(&recorder, &SessionRecorder::stopped, &recorder, [](const QString &reason) {
        if (!reason.isEmpty()) core::reports().write(QStringLiteral("Aufzeichnung abgebrochen: ") + reason);
    });
}

}  // namespace record
