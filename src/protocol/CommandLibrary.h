#pragma once

#include "core/Timer.h"
#include "core/Channel.h"
#include "protocol/VersionSource.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

namespace protocol {

// The requests that several windows share, with their answer decoding, and
// what the controller last told about itself. Each call carries its caller's
// procedure with its own request, so two calls in a row each get their answer.
class CommandLibrary : public QObject, public VersionSource {
    Q_OBJECT
public:
    using TextProc = std::function<void(const QString &text)>;
    using DoneProc = std::function<void()>;

    CommandLibrary(core::Channel &channel, core::Clock &clock);

    void getVersion(TextProc onText) override;
    // A one-character text: the top floor number as the character's code;
    // character 255 when it could not be read.
    void getTopFloor(TextProc onText);
    void getInstallationCode(TextProc onText);
    void getTelephone(TextProc onText);
    // Writes to the controller: each holds the line while it runs, named
    // `what` for the user; onEnded runs once it has ended, answered or not.
    // False when the queue or another write refused it.
    bool setInstallationCode(const QString &text, const QString &what, DoneProc onEnded);
    bool setTelephone(const QString &text, const QString &what, DoneProc onEnded);
    // "dd.MM.yy/hh:mm:ss" with blank-padded time fields.
    void getClock(TextProc onText);
    // Sets the controller's clock to the PC's time and date (a write, see above).
    void setClock(DoneProc onDone, const QString &what);
    // The steps of the memory reads. A step the queue refused or dropped runs
    // onFailed; without it, onDone runs with nothing read.
    void selectAddress(quint16 address, DoneProc onDone, DoneProc onFailed = {});
    void selectAndReadInfo(quint16 address, DoneProc onDone, DoneProc onFailed = {});
    void readBlock(DoneProc onDone, DoneProc onFailed = {});
    // Byte 1..13 of the last block read; 0 outside.
    quint8 blockByte(int index) const;
    // Writes the four info bytes into dest at pos (growing it as needed);
    // returns the position behind them.
    int copyInfoBytes(QByteArray &dest, int pos) const;
    // Flip a switch (a write, see above); onState gets the new state, "1" or "0".
    void toggleSwitchA(TextProc onState, const QString &what);
    void toggleSwitchB(TextProc onState, const QString &what);
    void sendStopGroup(core::AnswerProc onAnswer);
    void sendGroupFinish(core::AnswerProc onAnswer);
    QString sysErrorText(int kind, int code);

    QString versionText() const { return m_versionText; }
    QString clockText() const { return m_clockText; }
    QByteArray infoBytes() const { return m_infoBytes; }
    QByteArray blockData() const { return m_blockData; }
    quint16 selectedAddress() const { return m_selectedAddress; }
    quint16 infoWord() const { return m_infoWord; }
    QString lastErrorText() const { return m_lastErrorText; }

signals:
    // The controller took the date of setClock: "date.send".
    void dateSent(const QString &text);

private:
    void getText(const QByteArray &telegram, TextProc onText);
    bool setText(quint8 field, const QString &text, const QString &what, DoneProc onEnded);
    void toggleSwitch(quint8 readCmd, quint8 setWhenOne, quint8 setOtherwise, TextProc onState, const QString &what);
    void sendDate(const core::ChainHold &hold, DoneProc onDone);
    void decodeInfo(const QByteArray &answer);
    // Queues a request; a refused or dropped one runs onFailed. False when refused.
    bool put(int answerLength, core::AnswerProc onAnswer, const QByteArray &telegram, DoneProc onFailed);
    // The same for a step of a write chain: through its hold, which a refusal or a drop lets go.
    bool put(const core::ChainHold &hold, int answerLength, core::AnswerProc onAnswer, const QByteArray &telegram,
             DoneProc onFailed);

    core::Channel &m_channel;
    core::Clock &m_clock;
    QString m_versionText = QStringLiteral("??");
    QString m_clockText = QStringLiteral("??");
    QByteArray m_infoBytes = QByteArray(4, '\0');
    QByteArray m_blockData = QByteArray(14, '\0');  // index 0 unused
    quint16 m_selectedAddress = 0;
    quint16 m_infoWord = 0;
    QString m_lastErrorText;
};

}  // namespace protocol
