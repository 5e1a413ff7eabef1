#include "ControllerInfo.h"

#include "MonitorCodes.h"
#include "protocol/Codes.h"
#include "core/Bytes.h"

namespace monitor {

namespace {
constexpr int GroupAnswerLength = 3;
}  // namespace

QByteArray tripCounterRequest() { return core::bytes({0xF1, 0x40}); }
QByteArray operatingHoursRequest() { return core::bytes({0xF1, 0x42}); }

std::optional<CounterParts> decodeCounter(const QByteArray &answer)
{
    if (answer.size() < CounterAnswerLength || core::byteAt(answer, 0) != 0xF8) return std::nullopt;
    if (!protocol::nibblesOnly(answer.mid(1, 8))) return std::nullopt;
    return CounterParts{protocol::fromNibbles(answer, 1), protocol::fromNibbles(answer, 5)};
}

// An answer without its counter marker gives the unreadable text, not the raw
// digits: on a noisy cable a broken answer must not pass as a reading (the batch
// compares two answers and logs 999999 for one that never came right).
QString tripCounterText(const QByteArray &answer)
{
    const auto counter = decodeCounter(answer);
    if (!counter) return QString::fromLatin1(UnreadableCounterText);
    return QString::number(qint64(counter->high) * 10000 + counter->low);
}

std::optional<qint64> operatingMinutes(const QByteArray &answer)
{
    const auto counter = decodeCounter(answer);
    if (!counter) return std::nullopt;
    return qint64(counter->high) * 60 + counter->low / 60;
}

QString operatingHoursText(const QByteArray &answer)
{
    const qint64 minutes = operatingMinutes(answer).value_or(99999);
    return QString::asprintf("%2lld:%2lld", minutes / 60, minutes % 60);
}

bool readTripCounter(core::Channel &channel, TextProc onText, core::DropProc onDropped)
{
    return channel.put(CounterAnswerLength,
                       [onText](const QByteArray &answer) { if (onText) onText(tripCounterText(answer)); },
                       tripCounterRequest(), std::move(onDropped));
}

bool isValidGroupAddress(int value)
{
    return groupMemberOfAddress(value) >= 0;
}

int groupMemberOfAddress(int value)
{
    switch (value) {
    case 1: case 5: case 9: return 0;
    case 2: case 6: case 10: return 1;
    case 7: case 11: return 2;
    case 12: return 3;
    default: return -1;
    }
}

QString groupAddressText(const QByteArray &answer)
{
    const int value = core::byteAt(answer, 1);
    if (answer.size() >= 2 && isValidGroupAddress(value)) return QStringLiteral(" QRX[%1]").arg(value);
    return QStringLiteral(" GRUPPE/QRX <ERROR> [%1]").arg(core::hexText(answer, QString()));
}

bool queryGroupAddress(core::Channel &channel, TextProc onText, int k, core::DropProc onDropped)
{
    return requestGroupAddress(
        channel, k & 0xFF, [onText](const QByteArray &answer) { if (onText) onText(groupAddressText(answer)); },
        std::move(onDropped));
}

bool requestGroupAddress(core::Channel &channel, int k, core::AnswerProc onAnswer, core::DropProc onDropped)
{
    // Routed here, not by the chosen member: the question is about the controller asked.
    const QByteArray request = core::bytes({0xF2, 0x55, 0x1B});
    return channel.putTo(k >= 0 && k <= 3 ? k : core::Channel::Unrouted,
                         core::Request{k > 3 ? protocol::groupRouted(k, request) : request, GroupAnswerLength,
                                       std::move(onAnswer), std::move(onDropped)});
}

QString topFloorText(int topFloor) { return QStringLiteral("KO=%1").arg(topFloor); }

}  // namespace monitor
