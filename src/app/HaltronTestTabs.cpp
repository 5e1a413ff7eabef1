// The monitor's tools beside the polling cycle: the display mirror, the
// "SysMod" tab and the buttons of the "Test" and "Funktion" tabs.

#include "Haltron.h"

#include "core/LanguageEntries.h"
#include "core/Reports.h"
#include "comlink/PortWindow.h"
#include "panels/DisplayMirrorWindow.h"
#include "panels/SessionPanelWindow.h"
#include "protocol/LineDriverWindow.h"
#include "protocol/QueueWindow.h"
#include "shaft/ShaftWindow.h"
#include "shell/MainWindow.h"
#include "monitorview/MonitorWindow.h"
#include "monitorview/MonitorWiring.h"
#include "monitorview/MainWindowHost.h"
#include "monitorview/MonitorLinks.h"
#include "monitorview/SysModTab.h"
#include "monitorview/TestTabControls.h"

namespace app {

namespace {

void showWindow(QWidget *window)
{
    if (!window) return;
    window->show();
    window->raise();
}

}  // namespace

void Haltron::wireTestTabs()
{
    shell::Configuration &config = m_program.config();
    monitorview::MonitorWindow &window = *m_monitorWindow;
    QObject::connect(&window, &monitorview::MonitorWindow::lcdClicked, &window, [this] { openLcd(); });
    QObject::connect(&window, &monitorview::MonitorWindow::flushClicked, &window, [this] { m_channel.flush(); });

    auto *tests = new monitorview::TestTabControls(m_singleCommands, {*m_monitor, *m_monitorLinks, *m_monitorHost, &config});
    using monitorview::TestTabControls;
    QObject::connect(tests, &TestTabControls::portWindowRequested, tests, [this] { showWindow(portWindow()); });
    QObject::connect(tests, &TestTabControls::queueWindowRequested, tests,
                     [this] { showWindow(m_queueWindow); });
    QObject::connect(tests, &TestTabControls::modemWindowRequested, tests, [this] { showWindow(m_panel); });
    QObject::connect(tests, &TestTabControls::zblPortWindowRequested, tests,
                     [this] { showWindow(m_lineDriverWindow); });
    QObject::connect(tests, &TestTabControls::lcdRequested, tests, [this] { openLcd(); });
    QObject::connect(tests, &TestTabControls::cabinDoorClicked, tests,
                     [this](int door, int state) { if (m_shaftWindow) m_shaftWindow->setDoor(door, state); });
    QObject::connect(tests, &TestTabControls::cabinFloorChanged, tests, [this](int floor) { if (m_shaftWindow) m_shaftWindow->setFloor(floor); });
    monitorview::wireTestTab(*tests, window, *m_monitor);
    window.addToTab(monitorview::MonitorWindow::FunctionTab, new monitorview::TestTripButtons(m_singleCommands, nullptr, &config));

    m_sysModTab = new monitorview::SysModTab(m_sysMod, m_sysModTransfer, {*m_monitorLinks, *m_monitor, config, core::reports(), &config});
    monitorview::wireSysModTab(*m_sysModTab, window, config);
    showChosenMember();
}

void Haltron::showChosenMember()
{
    QObject::connect(&m_channel, &protocol::ControllerChannel::memberChanged, m_monitorWindow, [this](int member) {
        const shell::Configuration &config = m_program.config();
        const QString caption = monitor::memberCaption(member);
        const QString lift =
            caption.isEmpty() ? QString() : core::languageText(&config, QStringLiteral("unit43"), 106, QStringLiteral("Aufzug")) + QLatin1Char(' ') + caption;
        m_program.mainWindow().setMemberText(lift);
        if (panels::DisplayMirrorWindow *lcd = m_lcdWindow.ifMade()) {
            lcd->setMemberCaption(caption);
            lcd->mirror().startAfresh();
        }
        const QString tab = core::languageText(&config, QStringLiteral("unit43"), 68, QStringLiteral("SysMod"));
        m_monitorWindow->setTabCaption(monitorview::MonitorWindow::SysModTab, caption.isEmpty() ? tab : tab + QLatin1Char(' ') + caption);
    });
}

// The display mirror polls once open: it is made when first asked for, in the
// place the user left it, with the lift chosen by then; never in a batch visit
// (no monitor) nor after the windows have gone.
panels::DisplayMirrorWindow *Haltron::lcdWindow()
{
    if (!m_monitorWindow) return m_lcdWindow.ifMade();
    return toolWindow(m_lcdWindow, QStringLiteral("displayMirror"), [this] {
        const shell::Configuration &config = m_program.config();
        auto *lcd = new panels::DisplayMirrorWindow(m_timers, m_channel, panels::DisplayMirror::hpzFromMachineType(config.readMachineType()),
                                                    &m_program.mainWindow(), &config);
        lcd->hide();
        QObject::connect(&lcd->mirror(), &panels::DisplayMirror::logLine, lcd, [](const QString &line) { core::reports().write(line); });
        lcd->setMemberCaption(monitor::memberCaption(m_channel.member()));
        return lcd;
    });
}

// The LCD start: the mirror polls through the queue beside the monitor's cycle.
void Haltron::openLcd()
{
    panels::DisplayMirrorWindow *lcd = lcdWindow();
    if (!lcd) return;
    panels::DisplayMirror &mirror = lcd->mirror();
    mirror.setPolling(true);
    if (!lcd->isVisible()) {
        lcd->show();  // showing makes it ready and sends the first request
    } else {
        mirror.makeReady();
        if (!mirror.inFlight() && !mirror.errorWaiting()) mirror.pollStep();
    }
    lcd->raise();
    lcd->activateWindow();
}

}  // namespace app
