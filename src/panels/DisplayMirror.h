#pragma once

#include "core/Timer.h"
#include "core/Channel.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace panels {

// The controller's 4 x 16 character display, mirrored by polling: one request
// in flight at a time, each answer carrying the changed characters; a key
// press sends a key telegram. It knows nothing of the link: it asks through
// the channel it is given, and polls on while its opener wants it to.
class DisplayMirror : public QObject {
    Q_OBJECT
public:
    static constexpr int Rows = 4;
    static constexpr int Columns = 16;
    static constexpr int Cells = Rows * Columns;
    static constexpr int ErrorDelayMs = 1000;
    // The button values of the five keys.
    enum Key { EnterKey = 1, RightKey = 2, DownKey = 4, UpKey = 8, LeftKey = 16 };
    // The poll's heartbeat, shown by the window's tick lamp: not ready (no
    // screen yet or cleared), waiting out a refused request, or a beat that
    // turns on and off with each request.
    enum class Pulse { NotReady, Waiting, On, Off };

    // Every request goes through the channel until the halt.
    DisplayMirror(core::TimerFactory &timers, core::Channel &channel, bool hpzMode);

    // Any "type" other than "QRX" is an HPZ controller.
    static bool hpzFromMachineType(const QString &type) { return type != QLatin1String("QRX"); }
    // The controller's arrow codes to the character set's arrow glyphs.
    static quint8 mapCode(quint8 code);
    // The code sent for a key button in the given mode; 0 for an unknown value.
    static quint8 keyCode(int buttonValue, bool hpzMode);
    // What a row's codes look like on screen: the display's code page with its
    // glyphs for the control codes; 0 shows as a blank.
    static QString displayText(const QByteArray &codes);

    // False after the halt: nothing is sent any more.
    bool hasChannel() const { return m_channel != nullptr; }

    void makeReady();
    void pollStep();
    void clearDisplay();
    void setMode(bool hpz);
    void toggleMode() { setMode(!m_hpz); }
    // "neu": the next request asks for the whole screen.
    void rebuild() { m_rebuild = true; }
    // Another lift was chosen: the screen starts blank and is asked whole, so
    // no cell of the last lift stays beside the new one's.
    void startAfresh();
    void keyPress(int buttonValue);
    // Each answer asks for the next change while polling is on.
    void setPolling(bool on) { m_polling = on; }
    bool polling() const { return m_polling; }
    // Writes "mst_lcd> halt", clears the display, ends the polling and lets go of the channel.
    void halt();

    // Answer handlers, public so the queue's answers can be fed in directly.
    void displayAnswer(const QByteArray &answer);
    void wholeDisplayAcknowledge(const QByteArray &answer);

    bool hpzMode() const { return m_hpz; }
    QString caption() const { return m_hpz ? QStringLiteral("LCD [HPZ]") : QStringLiteral("LCD [QRX]"); }
    bool ready() const { return m_ready; }
    bool rebuildPending() const { return m_rebuild; }
    bool errorWaiting() const { return m_errorTimer->isActive(); }
    // A request of the loop waits for its answer.
    bool inFlight() const { return m_inFlight; }
    Pulse pulse() const { return m_pulse; }
    // The current screen, row-major, already mapped.
    const QByteArray &screen() const { return m_screen; }
    QByteArray row(int row) const { return m_screen.mid(row * Columns, Columns); }

signals:
    void rowChanged(int row, const QByteArray &codes);  // row 1..4; empty codes: cleared
    void cleared();
    // An answer of the loop arrived (before the next request of the polling).
    void answered();
    void pulseChanged(DisplayMirror::Pulse pulse);
    void captionChanged(const QString &caption);
    void logLine(const QString &line);

private:
    void followUp();
    void setPulse(Pulse pulse);
    void showChangedRows();
    // The loop's request was refused or dropped: ask again after the error wait.
    void requestFailed(bool wholeDisplay);

    core::Channel *m_channel;
    bool m_hpz;
    bool m_ready = false;
    bool m_rebuild = false;
    bool m_inFlight = false;
    bool m_polling = false;
    Pulse m_pulse = Pulse::NotReady;
    QByteArray m_screen = QByteArray(Cells, '\0');
    QByteArray m_shown = QByteArray(Cells, '\0');
    std::unique_ptr<core::Timer> m_errorTimer;
};

}  // namespace panels
