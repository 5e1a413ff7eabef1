#pragma once

#include "core/Channel.h"

#include "comlink/ComPort.h"
#include "widgets/Lamp.h"
#include "comlink/LineLights.h"
#include "comlink/WindowParts.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace core {
class LanguageTexts;
}

namespace comlink {

class FramedLink;
class PortPicker;
class ModemControl;

// The port window: a hidden tool window over the port logic with its test
// buttons, lamps, status texts and traffic list.
class PortWindow : public QWidget {
public:
    // Without texts the built-in German captions.
    PortWindow(ComPort &port, core::TimerFactory &timers, QWidget *parent = nullptr, const core::LanguageTexts *texts = nullptr);
    ~PortWindow() override;

    // Asked before CLOSE while a write to the controller holds the line;
    // true: close. Unset, nothing is asked.
    std::function<bool()> mayCutWrite;

    // The framed buttons, disabled until then: the test telegrams are requests
    // through the channel, as every request to the controller; the notification
    // "030C0513" and "NC/RESET" belong to the framing layer itself.
    void setFraming(FramedLink &link, core::Channel &channel);

    // Adds the modem group with its test buttons.
    void setModem(ModemControl &modem);

    ComPort &port() { return m_port; }
    PortPicker *picker() const { return m_picker; }
    widgets::Lamp *linkLed() { return m_linkLed; }
    // The status lights under "DCD   DSR  RING  CONNECT   RxD  TxD" and their state.
    widgets::Lamp *statusLight(LineLights::Light light) const;
    widgets::Lamp *connectLed() const { return m_connectLed; }
    const LineLights &lineLights() const { return m_lights; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QPushButton *addButton(QLayout *layout, const QString &text, std::function<void()> action)
    {
        return comlink::addActionButton(this, layout, text, std::move(action));
    }
    void sendFramed(const QByteArray &payload, int answerLength);
    void sendNotification();
    void refresh();
    void refreshLights();
    void abortProgram();
    void setStatus(const QString &text);
    void dialTest();
    // The window's entry of section "portwindow", the built-in text where there is none.
    QString text(int number, const QString &builtIn) const;

    ComPort &m_port;
    core::TimerFactory &m_timers;
    const core::LanguageTexts *m_texts;
    RefreshThrottle m_refresh;
    LineLights m_lights;
    FramedLink *m_framing = nullptr;
    core::Channel *m_channel = nullptr;
    QList<QPushButton *> m_framedButtons;
    QStringList m_pendingMemo;

    QGroupBox *m_portGroup = nullptr;
    QLabel *m_comPortLabel = nullptr;
    PortPicker *m_picker = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_message = nullptr;
    QLabel *m_modemId = nullptr;
    widgets::Lamp *m_comOpenPanel = nullptr;
    widgets::Lamp *m_modemOpenPanel = nullptr;
    widgets::Lamp *m_connectLed = nullptr;
    widgets::Lamp *m_dataModLed = nullptr;
    widgets::Lamp *m_linkLed = nullptr;
    QList<QPair<LineLights::Light, widgets::Lamp *>> m_statusLights;  // DCD, DSR, RING, RxD, TxD
    QPlainTextEdit *m_memo = nullptr;
    QVBoxLayout *m_root = nullptr;
    ModemControl *m_modem = nullptr;
    QMetaObject::Connection m_trafficFollow;  // only while the window is shown
    QLabel *m_timerLabel = nullptr;
    int m_sRegister = 0;    // next "ATS%d?"
    int m_infoNumber = 0;   // next "ATI%d"
};

}  // namespace comlink
