#include "SingleCommands.h"

#include "core/Bytes.h"

namespace monitor {

namespace {
constexpr int AnswerLength = 2;
}

bool SingleCommands::put(const QByteArray &telegram, core::AnswerProc onAnswer, core::DropProc onDropped)
{
    return m_channel.put(AnswerLength, std::move(onAnswer), telegram, std::move(onDropped));
}

// The trips are started and left to the controller: nobody waits for their acknowledgement.
bool SingleCommands::testTrips(int mode)
{
    return put(core::bytes({0xF3, 0x3D, 0x00, quint8(mode)}), {}, core::DropProc::nothingWaits());
}

bool SingleCommands::searchTrip() { return put(core::bytes({0xF1, 0x23}), {}, core::DropProc::nothingWaits()); }

bool SingleCommands::zblTest(std::function<void(const QString &hex)> onAnswer, core::DropProc onDropped)
{
    return put(core::bytes({0xF1, 0x00}), [onAnswer](const QByteArray &answer) {
        if (onAnswer) onAnswer(core::hexText(answer.left(2), QString()));
    }, std::move(onDropped));
}

bool SingleCommands::groupTest(std::function<void(const QString &hex)> onAnswer, core::DropProc onDropped)
{
    return put(core::bytes({0xF0, 0x10, 0x5B, 0x00}), [onAnswer](const QByteArray &answer) {
        if (onAnswer) onAnswer(core::hexText(answer, QString()));
    }, std::move(onDropped));
}

int SingleCommands::burst(std::function<void()> onAnswer)
{
    int taken = 0;
    for (int i = 0; i < BurstCount; ++i)
        taken += put(core::bytes({0xF1, 0x00}), [onAnswer](const QByteArray &) {
            if (onAnswer) onAnswer();
        }, core::DropProc::nothingWaits());  // the counter shows the answers that came
    return taken;
}

}  // namespace monitor
