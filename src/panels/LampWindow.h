#pragma once

#include "panels/LineLamps.h"

#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QProgressBar;

namespace core {
class LanguageTexts;
}
namespace widgets {
class Lamp;
}

namespace panels {

// The lamp window of a modem session: CONNECT, DSR, CTS, RxD, TxD and the
// gauge of the modem command time-out.
class LampWindow : public QWidget {
    Q_OBJECT
public:
    // Without texts the built-in German captions.
    explicit LampWindow(core::TimerFactory &timers, QWidget *parent = nullptr, const core::LanguageTexts *texts = nullptr);
    ~LampWindow() override;

    // Attaches the lamps to the port (through OnShowLeds) and shows the window
    // in parent at the position, with a dialog border when floating.
    void showLeds(QWidget *parent, int left, int top, bool floating);
    void setGaugeMax(int maximum);
    void setGaugePosition(int position);
    void setTimeText(const QString &text);
    void enableLeds(bool enabled);
    void hideLeds();
    void halt();

    LineLamps &lamps() { return m_lamps; }
    int gaugeMax() const;
    int gaugePosition() const;
    QString timeText() const;
    unsigned connectColour() const;
    widgets::Lamp *lineLed(LineLamps::Lamp lamp) const { return m_lineLeds.at(lamp); }

signals:
    // showLeds is about to show the window: lamps() should catch up with the port.
    void showingLeds();
    // The window became visible (true) or hidden, or goes: the port feeds lamps() only meanwhile.
    void lampsVisibleChanged(bool visible);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refreshLamps();
    void reserveTimeWidth();

    LineLamps m_lamps;
    widgets::Lamp *m_connectLed;
    std::array<widgets::Lamp *, LineLamps::LampCount> m_lineLeds{};
    std::array<QLabel *, 6> m_captions{};
    QProgressBar *m_gauge;
    QLabel *m_timeLabel;
};

}  // namespace panels
