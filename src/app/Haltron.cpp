#include "Haltron.h"

#include "comlink/LinkLampBinding.h"
#include "comlink/PortWindow.h"
#include "comlink/PortPicker.h"
#include "comlink/PhoneBookWindow.h"
#include "monitor/FaultLog.h"
#include "monitor/LiftState.h"
#include "panels/DisplayMirrorWindow.h"
#include "panels/LampWindow.h"
#include "panels/LampWiring.h"
#include "panels/SessionPanelWindow.h"
#include "panels/SessionWiring.h"
#include "protocol/LinkLoss.h"
#include "protocol/LocalRoute.h"
#include "protocol/QueueWindow.h"
#include "protocol/LineDriverWindow.h"
#include "shell/MainWindow.h"
#include "shell/MainShortcuts.h"
#include "shell/MainWiring.h"
#include "group/GroupPoll.h"
#include "groupview/GroupWindow.h"
#include "groupview/GroupWiring.h"
#include "monitorview/FaultTab.h"
#include "monitorview/InfoTabs.h"
#include "monitorview/MonitorWindow.h"
#include "monitorview/MainWindowHost.h"
#include "monitorview/MonitorLinks.h"
#include "monitorview/MonitorShortcuts.h"
#include "monitorview/MonitorWiring.h"
#include "monitorview/QueueGauges.h"
#include "monitorview/RecordBar.h"
#include "monitorview/ShaftBinding.h"
#include "monitorview/ReadingTabs.h"
#include "monitorview/StatisticsWindow.h"
#include "shaft/ShaftWindow.h"
#include "core/LanguageEntries.h"
#include "core/Reports.h"
#include "batch/BatchWiring.h"
#include "sysmod/ParameterSetWiring.h"
#include "record/RecordSettings.h"
#include "record/RecordWiring.h"

#include <QCheckBox>
#include <QMessageBox>

namespace app {

namespace {
const QString PortWindowPlace = QStringLiteral("portWindow");
}

Haltron::Haltron(core::TimerFactory &timers)
    : m_timers(timers),
      m_port(m_serial, timers),
      m_framedLink(m_port, timers),
      m_queue(timers),
      m_channel(m_queue),
      m_line(m_port, timers),
      m_commandLibrary(m_channel, timers.clock()),
      m_recorder(timers),
      m_sysModTransfer(m_sysMod, m_channel, timers, m_transferLine, m_language),
      m_session(timers, m_sessionLine),
      m_program(timers, shell::MainPartners{&m_monitorSide, &m_portSide, &m_queueSide, &m_sessionSide, &m_portSide}, &m_programSide)
{
    protocol::connectLineToQueue(m_line, m_queue, m_channel);
    protocol::endWithTheLink(m_queue, m_channel, m_port);
    m_line.setVersionSource(&m_commandLibrary);

    sysmod::wireParameterSetTransfer(m_sysMod, m_sysModTransfer);
    record::wireRecorder(m_recorder, m_queue, m_channel, m_port);

    m_session.inputQuery = &panels::SessionPanelWindow::inputQuery;
}

Haltron::~Haltron() { unregisterPanelLamps(); }

panels::SessionPanelWindow *Haltron::sessionPanel() { return m_panel.data(); }
panels::LampWindow *Haltron::lampWindow() { return m_lampWindow.data(); }

// The phone book is a dialog asked for when dialling: made then.
comlink::PhoneBookWindow *Haltron::phoneBookWindow()
{
    return toolWindow(m_phoneBook, QStringLiteral("phoneBook"), [this] {
        auto *phoneBook = new comlink::PhoneBookWindow(&m_program.mainWindow());
        phoneBook->setFileName(m_program.config().getPhoneBookFile());
        phoneBook->setLanguage(&m_program.config());
        return phoneBook;
    });
}
protocol::QueueWindow *Haltron::queueWindow() { return m_queueWindow.data(); }
protocol::LineDriverWindow *Haltron::lineDriverWindow() { return m_lineDriverWindow.data(); }
monitorview::MonitorWindow *Haltron::monitorWindow() { return m_monitorWindow.data(); }
shaft::ShaftWindow *Haltron::shaftWindow() { return m_shaftWindow.data(); }
groupview::GroupWindow *Haltron::groupWindow() { return m_groupWindow.data(); }

// The panel's lamps go with the windows; the port outlives them.
void Haltron::unregisterPanelLamps()
{
    if (!m_panel) return;
    comlink::unbindLinkLamp(m_panel->kavcomLamp(), m_port);
    comlink::unbindLinkLamp(m_panel->modemLamp(), m_port);
}

bool Haltron::initModules(const shell::StartEnvironment &env)
{
    if (!m_program.initModules(env)) return false;
    shell::Configuration &config = m_program.config();
    // A batch visit is scripted with its own INI per line: the device picked
    // in the window must not redirect it.
    m_port.setConfiguredDevice(config.batchRequested() ? iniDevice() : comlink::startDevice(config.mainIni()));
    m_sysMod.setDescriptionKeys(config.getSysLn(), config.getSysHint());
    m_sysMod.startUp(config.getSysModFile(), config.getDefaultFile());
    return true;
}

void Haltron::createWindows()
{
    // A batch visit's narrow window is its own: it neither takes nor leaves a place.
    if (m_program.config().batchRequested()) m_places = nullptr;
    m_program.setWindowPlaces(m_places);
    m_program.createWindows();
    wireMain();
    wireLineOwner();
    if (m_monitor) wireMonitorEvents();
    if (m_program.config().batchRequested()) createBatch();
    startRecording();
    placeToolWindows();
}

void Haltron::wireLineOwner()
{
    shell::MainController &controller = m_program.controller();
    QObject::connect(&m_channel, &protocol::ControllerChannel::interruptRefused, &controller, [this](const QString &what) {
        const QString refusal = m_program.config().languageText(QStringLiteral("write"), 10).arg(what);
        core::reports().write(refusal);
        m_program.controller().showMessageField(refusal);
    });
    m_program.mainWindow().mayCutWrite = [this] { return mayCutWrite(); };
    if (m_panel) m_panel->mayCutWrite = [this] { return mayCutWrite(); };
}

// Asked before a hang-up, closing the port or the end of the program; No is the default.
bool Haltron::mayCutWrite()
{
    if (!m_channel.writing()) return true;
    const QString question = m_program.config().languageText(QStringLiteral("write"), 11).arg(m_channel.writeName());
    return QMessageBox::question(&m_program.mainWindow(), QString(), question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No)
           == QMessageBox::Yes;
}

// "/r=file" (a batch visit's switch) or [record] dir= records the session from its start; the
// recording ends with the program, before the line closes.
void Haltron::startRecording()
{
    const shell::Configuration &config = m_program.config();
    const QString switchFile = config.paramValue(QStringLiteral("/r="));
    const QString version = config.mainIni().readString(QStringLiteral("Version Info Keys"), QStringLiteral("FileVersion"));
    record::startSessionRecording(m_recorder, config.mainIni(), switchFile, version, m_timers.clock().now());
    m_program.controller().registerShutdownProc([this] { m_recorder.stop(); });
}

// The tool windows take the places the user left them in; those that only
// look at the line (port, queue, line driver) open again if they were open.
// The display mirror, the phone book and the port dialog take their places
// when they are made.
void Haltron::placeToolWindows()
{
    if (!m_places) return;
    const auto place = [this](QWidget *window, const QString &name, bool reopen) {
        if (!window) return;
        m_places->track(*window, name);
        if (reopen && m_places->wasOpen(name)) window->show();
    };
    if (m_places->wasOpen(PortWindowPlace)) portWindow()->show();
    place(m_queueWindow, QStringLiteral("queueWindow"), true);
    place(m_lineDriverWindow, QStringLiteral("lineDriverWindow"), true);
    place(m_groupWindow, QStringLiteral("groupOverview"), false);
    if (m_readingTabs) place(m_readingTabs->chartWindow(), QStringLiteral("chart"), false);
}

// Between the main window and the start selection: the session panel, the
// lamp window and the remote connection (logic only, never shown) first; the
// LCD, shaft and statistics windows take their places here once they exist.
void Haltron::createToolWindows(QWidget *mainWindow)
{
    shell::Configuration &config = m_program.config();
    shell::MainController &controller = m_program.controller();
    // The details (framed link, modem, external line) shown from the start, or after a click on the status.
    const bool details = config.mainIni().readBool(QStringLiteral("modem"), QStringLiteral("paneldetails"), false);
    m_panel = new panels::SessionPanelWindow(m_timers, &config, details, mainWindow);
    m_panel->hide();
    QObject::connect(&m_panel->logic(), &panels::SessionPanel::dialling, m_panel, [&config](const QString &line) {
        if (shell::LogonLogFile *log = config.logOnLog()) log->write(line);
    });
    controller.registerShutdownProc([this] { m_panel->logic().halt(); });
    m_lampWindow = new panels::LampWindow(m_timers, mainWindow, &config);
    m_lampWindow->hide();
    panels::wireSessionWindows(m_session, *m_lampWindow, *m_panel);
    panels::feedLampsFromPort(*m_lampWindow, m_port);
    controller.registerShutdownProc([this] { m_lampWindow->halt(); });
    // Hang up and let go of the line before the port's own halt closes it.
    controller.registerShutdownProc([this] { stopSession(); });

    m_lineDriverWindow = new protocol::LineDriverWindow(m_line, m_timers, mainWindow, &config);
    m_queueWindow = new protocol::QueueWindow(m_queue, m_channel, mainWindow, &config);
    preparePortPickers();
    if (!config.batchRequested()) createMonitor();
}

QString Haltron::iniDevice()
{
    return m_program.config().mainIni().readString(QStringLiteral("comport"), QStringLiteral("device"));
}

// The port pickers' texts and the remote settings the port opens with.
void Haltron::preparePortPickers()
{
    const auto texts = [&config = m_program.config()](const QString &section, const QString &ident) {
        return config.languageText(section, ident);
    };
    m_serial.setProblemTexts(comlink::PortProblemTexts::fromLanguage(texts));
    m_serial.setRemoteSettings(comlink::remotePortSettings(m_program.config().mainIni()));
    QObject::connect(&m_program.mainWindow(), &shell::MainWindow::portClicked, &m_program.mainWindow(), [this] {
        if (comlink::PortPickerDialog *dialog = portPickerDialog()) {
            dialog->show();
            dialog->raise();
        }
    });
}

void Haltron::bindPortPicker(comlink::PortPicker &picker)
{
    picker.setLanguage(&m_program.config());
    comlink::bindPortPicker(picker, m_port, iniDevice());
}

// The port window and the main window's small port dialog only look at the
// line: each is made when first opened.
comlink::PortWindow *Haltron::portWindow()
{
    return toolWindow(m_portWindow, PortWindowPlace, [this] {
        auto *window = new comlink::PortWindow(m_port, m_timers, &m_program.mainWindow(), &m_program.config());
        window->mayCutWrite = [this] { return mayCutWrite(); };
        bindPortPicker(*window->picker());
        if (m_modem) {
            window->setModem(*m_modem);
            window->setFraming(m_framedLink, m_channel);
        }
        return window;
    });
}

comlink::PortPickerDialog *Haltron::portPickerDialog()
{
    return toolWindow(m_portPicker, QStringLiteral("portPicker"), [this] {
        auto *dialog = new comlink::PortPickerDialog(&m_program.mainWindow());
        bindPortPicker(*dialog->picker());
        return dialog;
    });
}

// The monitor window comes last: it attaches to what the others offer.
void Haltron::createMonitor()
{
    shell::Configuration &config = m_program.config();
    shell::MainController &controller = m_program.controller();
    const core::IniFile &ini = config.mainIni();
    m_faultLog = std::make_unique<monitor::FaultLog>(m_channel, m_timers.clock(), config.getErrorFile(),
                                                     monitor::FaultListTexts::fromLanguage(config.languageIni()));
    m_monitorLinks = std::make_unique<monitorview::MonitorLinks>(m_queue, m_channel, m_port, [this] { stopSession(); });
    m_monitorHost = std::make_unique<monitorview::MainWindowHost>(controller, m_program.mainWindow(), config);
    const monitor::MonitorPartners partners{m_channel,    *m_monitorLinks, *m_monitorLinks, *m_monitorLinks,
                                            *m_faultLog,  *m_monitorHost,  config,          core::reports()};
    m_monitor = std::make_unique<monitor::MonitorControl>(
        m_timers, monitor::MonitorTextLists::fromLanguage(config.languageIni()), partners);
    monitor::MonitorControl &mon = *m_monitor;
    monitorview::applyMonitorSettings(mon, ini);
    QObject::connect(&mon, &monitor::MonitorControl::linkGreeted, &controller, [&controller] { controller.showModeLamp(true); });

    const auto showHelp = [this](const QString &topic) { m_program.mainWindow().showHelp(topic); };
    m_monitorWindow = new monitorview::MonitorWindow(m_program.mainWindow().rightPanel(), config, showHelp, mon);
    m_monitorWindow->hide();
    m_monitorHost->setDialogParent(m_monitorWindow);
    const shell::StartMethod method = shell::readStartMethod(ini.readString(QStringLiteral("Start"), QStringLiteral("methode"), QStringLiteral("?")));
    m_monitorWindow->setStartPage(method.startPage);
    rememberMonitorTab();
    monitorview::addMonitorShortcuts(*m_monitorWindow);
    mon.setKeepShaft(method.fileMode);
    QObject::connect(m_monitorWindow, &monitorview::MonitorWindow::firstShown, m_monitorWindow, [this, method] {
        if (!method.startPage) sessionFirstShow(method.autoPanel);
    });
    monitorview::bindQueueGauges(m_queue, *m_monitorWindow);
    m_infoTabs = std::make_unique<monitorview::InfoTabs>(*m_monitorWindow, config, mon, *m_faultLog, m_commandLibrary, m_channel);
    monitorview::wireMonitor(mon, *m_monitorWindow, *m_infoTabs, ini, m_sysMod);
    QObject::connect(m_infoTabs.get(), &monitorview::InfoTabs::installationCodeRead, m_infoTabs.get(),
                     [this, &config](const QString &code, const QString &label) {
                         if (m_shaftWindow) m_shaftWindow->setWindowTitle(code);
                         if (shell::LogonLogFile *log = config.logOnLog(); log && !code.isEmpty()) log->write(label);
                     });
    monitorview::bindRecordBar(*m_monitorWindow->recordBar(), m_recorder, [this, &ini] {
        return record::handRecordingFile(record::readRecordSettings(ini), m_timers.clock().now());
    });
    m_monitorWindow->confirmReset = [this, &config] {
        return QMessageBox::warning(m_monitorWindow, core::languageText(&config, QStringLiteral("unit43"), 75, QStringLiteral("Achtung")),
                                    config.languageText(QStringLiteral("unit43"), 7),
                                    QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };
    controller.registerShutdownProc([this] { m_monitor->monitorHalt(); });
    // Routed like every other request of the monitor, to the group member chosen.
    m_readingTabs = std::make_unique<monitorview::ReadingTabs>(*m_monitorWindow, m_commandLibrary, m_channel, m_timers.clock(),
                                                               config, mon, &m_program.mainWindow());
    monitorview::wireReadingTabs(*m_readingTabs, *m_infoTabs, *m_monitorWindow);
    wireShaft();
    wireTestTabs();
    createGroupOverview();
}

// The overview of the whole group, opened from the monitor.
void Haltron::createGroupOverview()
{
    shell::Configuration &config = m_program.config();
    m_groupPoll = std::make_unique<group::GroupPoll>(m_timers, m_channel, monitor::MonitorTextLists::fromLanguage(config.languageIni()));
    m_groupWindow = new groupview::GroupWindow(*m_groupPoll, m_timers, &config, &m_program.mainWindow());
    groupview::wireGroupOverview(*m_groupPoll, *m_groupWindow, *m_monitor, *m_monitorWindow, *m_infoTabs, m_channel);
}

// The shaft window shows what the monitor decodes; it docks into the main window's report panel.
void Haltron::rememberMonitorTab()
{
    if (!m_places) return;
    const QString key = QStringLiteral("monitor/tab");
    m_monitorWindow->setRememberedTab(m_places->value(key, monitorview::MonitorWindow::TabCount).toInt());
    QObject::connect(&m_program.controller(), &shell::MainController::quitStarted, m_monitorWindow,
                     [this, key] { m_places->setValue(key, m_monitorWindow->currentTab()); });
}

void Haltron::wireShaft()
{
    shell::Configuration &config = m_program.config();
    m_shaftWindow = new shaft::ShaftWindow(m_timers, &m_program.mainWindow(), &config);
    shaft::ShaftWindow &shaftWindow = *m_shaftWindow;
    shaftWindow.hide();
    QObject::connect(&shaftWindow, &shaft::ShaftWindow::halted, [](const QString &line) { core::reports().write(line); });
    const int cabinTimer = config.mainIni().readInteger(QStringLiteral("unit43"), QStringLiteral("Kabinentimer"), 0);
    m_monitorWindow->setCabinTimer(cabinTimer);
    shaftWindow.setCabinTimer(m_monitorWindow->cabinTimer());
    QObject::connect(m_monitorWindow, &monitorview::MonitorWindow::cabinTimerChanged, m_shaftWindow, &shaft::ShaftWindow::setCabinTimer);
    m_program.controller().registerShutdownProc([this] { if (m_shaftWindow) m_shaftWindow->halt(); });

    m_shaftBinding = std::make_unique<monitorview::ShaftBinding>(*m_monitor, m_shaftWindow,
                                                           [this] { return m_program.mainWindow().reportPanel(); });
    m_monitor->setShaftView(m_shaftBinding.get());
}

void Haltron::wireMonitorEvents()
{
    // The main controller hears the monitor from here on; the monitor's halt lets go of it.
    shell::MainController &controller = m_program.controller();
    QObject::connect(m_monitor.get(), &monitor::MonitorControl::statusText, &controller,
                     &shell::MainController::monitorStatusText);
    QObject::connect(m_monitor.get(), &monitor::MonitorControl::partnerLinked, &controller,
                     &shell::MainController::monitorLinked);
}

// The monitor window's lamp shows the link, and the monitor hears it from
// then on, starting with the state it is in.
void Haltron::bindMonitorLinkLamp()
{
    if (!comlink::bindLinkLamp(*m_monitorWindow->linkLed(), m_port)) return;
    QObject::connect(&m_port, &comlink::ComPort::linkChanged, m_monitorWindow.data(), [this](bool linked) { m_monitor->linkChanged(linked); });
    m_monitor->linkChanged(m_port.isLinked());
}

// Where the monitor window's telephone tab would hold them: the session panel
// and the lamp window in the main window's tool host.
void Haltron::showSessionWindows()
{
    shell::MainController &controller = m_program.controller();
    QWidget *host = m_monitorWindow ? m_monitorWindow->tabPage(monitorview::MonitorWindow::TelephoneTab)
                                    : m_program.mainWindow().rightPanel();
    m_panel->showSessionPanel(host, 0, 0);
    m_panel->adjustSize();  // docked without a layout, the windows take their own size
    m_lampWindow->showLeds(host, 0, m_panel->height(), false);
    m_lampWindow->adjustSize();
    // The partner goes to the monitor (or straight to the main window in a
    // batch visit); the panel's status is the link state; the monitor window
    // counts the session's texts, and a hang-up halts the monitor first.
    panels::SessionPanel &panel = m_panel->logic();
    QObject::connect(&panel, &panels::SessionPanel::linked, &controller, [this, &controller](const QString &name) {
        if (m_monitor) m_monitor->onLinkUp(name);
        else controller.linkTo(name);
    });
    QObject::connect(&panel, &panels::SessionPanel::statusChanged, &controller,
                     [&controller](const QString &text) { controller.setStatusText(1, text); });
    if (m_monitorWindow) {
        QObject::connect(&panel, &panels::SessionPanel::partnerTextChanged, m_monitorWindow,
                         [window = m_monitorWindow.data()](const QString &) { window->countSessionText(); });
    }
    QObject::connect(&m_session, &session::RemoteSession::hangingUp, &m_session, [this] {
        if (m_monitor) m_monitor->monitorHalt();
    });
    // With an automatic start the panel dials the configured number once the
    // modem is ready; the batch dials by itself.
    if (!controller.batchMode() && (controller.autoLink() || controller.autoPanel()) && !m_session.dialNumber().isEmpty())
        m_panel->logic().autoDial();
}

// The monitor window's first show without the start page digit: the session's
// automatic dial (with the modem ready and digit 4) and the phone book as its dial.
void Haltron::sessionFirstShow(bool autoPanel)
{
    if (!m_panel || m_monitor->linkMode() != monitor::MonitorControl::ModemLink) return;
    panels::SessionPanel &panel = m_panel->logic();
    if (m_session.modemReady() && autoPanel && !panel.connected()) panel.autoDial();
    panel.setDialQuery([this] {
        comlink::PhoneBookWindow *phoneBook = phoneBookWindow();
        if (!phoneBook) return false;
        if (phoneBook->exec() != QDialog::Accepted) return false;
        m_session.setDialNumber(phoneBook->selectedNumber());
        return true;
    });
}

void Haltron::stopSession()
{
    if (!m_modem) return;
    m_session.stopMst([](const QString &text) { core::reports().debug(text); });
    m_session.sessionHalt([](const QString &text) { core::reports().write(text); });
    // The windows may go before this object does.
    unregisterPanelLamps();
}

void Haltron::wireMain()
{
    shell::MainController &controller = m_program.controller();
    QObject::connect(&m_port, &comlink::ComPort::linkChanged, &controller, &shell::MainController::linkChanged);
    shell::wireMainController(controller, m_port, m_queue);
    shell::addMainShortcuts(m_program.mainWindow());
}

void Haltron::setLocalRoute()
{
    m_queue.setRoute(&m_localRoute);
    m_line.setLinkMode(0);
}

void Haltron::setRemoteRoute()
{
    if (!m_modem) {
        m_modem = std::make_unique<comlink::ModemControl>(m_port, m_framedLink, m_timers);
        m_modem->readSettings = [this] {
            const core::IniFile &ini = m_program.config().mainIni();
            const auto key = [&ini](const char *name, const QString &fallback) {
                return ini.readString(QStringLiteral("modem"), QString::fromLatin1(name), fallback);
            };
            comlink::ModemSettings settings;
            settings.i1 = key("i1", settings.i1);
            settings.i2 = key("i2", settings.i2);
            settings.i3 = key("i3", settings.i3);
            settings.askModem = key("askmodem", settings.askModem);
            settings.echoOff = key("echooff", settings.echoOff);
            return settings;
        };
        QObject::connect(&m_port, &comlink::ComPort::connectChanged, &m_session, [this](bool on) {
            if (m_lampWindow) m_lampWindow->lamps().setConnected(on);
            m_session.connectChange(on);
        });
        if (m_panel) {
            comlink::bindLinkLamp(m_panel->kavcomLamp(), m_port);
            comlink::bindLinkLamp(m_panel->modemLamp(), m_port);
        }
        if (comlink::PortWindow *window = m_portWindow.ifMade()) {
            window->setModem(*m_modem);
            window->setFraming(m_framedLink, m_channel);
        }
    }
    m_line.setLinkMode(1);
    m_queue.setRoute(&m_framedRoute);
}

void Haltron::createBatch()
{
    shell::Configuration &config = m_program.config();
    shell::MainController &controller = m_program.controller();
    const core::IniFile &ini = config.mainIni();

    batch::BatchParams params;
    params.logFile = config.paramValue(QStringLiteral("/f="));
    params.dialNumber = config.paramValue(QStringLiteral("/t="));
    params.comment = config.paramValue(QStringLiteral("/c="));
    params.groupList = config.paramValue(QStringLiteral("/g="));
    params.summaryFile = config.paramValue(QStringLiteral("/j="));
    params.modem = shell::readStartMethod(ini.readString(QStringLiteral("Start"), QStringLiteral("methode"), QStringLiteral("?"))).modemMode;
    params.iniVersion = ini.readString(QStringLiteral("Version Info Keys"), QStringLiteral("FileVersion"), QStringLiteral("0.0"));
    params.verifyReadings = ini.readBool(QStringLiteral("batch"), QStringLiteral("verify"), true);
    params.readOperatingHours = ini.readBool(QStringLiteral("batch"), QStringLiteral("hours"), false);

    batch::BatchTexts texts{monitor::MonitorTextLists::fromLanguage(config.languageIni()),
                            monitor::FaultListTexts::fromLanguage(config.languageIni()), config.getErrorFile()};
    m_batch = std::make_unique<batch::BatchProcess>(m_timers, m_channel, m_batchLink, std::move(texts), std::move(params));
    batch::wireBatch(*m_batch, controller, m_port, m_program.mainWindow(), config, [this] { m_program.quit(); });
}

// The modem dialogue holds the dial while the initialisation or the test still runs.
void Haltron::batchDial(const QString &number)
{
    if (!m_modem) {
        m_batch->batchDialError(QStringLiteral("kein Modem"));
        return;
    }
    m_modem->dial(
        number,
        [this](const QString &name) {
            m_panel->logic().partnerLinked(name);
            m_batch->batchVisit(name);
        },
        [this](const QString &text) { m_batch->batchDialError(text); });
}

int Haltron::exitStatus() const { return m_batch ? m_batch->exitStatus() : 0; }

}  // namespace app
