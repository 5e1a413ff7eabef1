#include "Program.h"

#include "VersionWindow.h"
#include "ToolWindow.h"
#include "MainWindow.h"
#include "StartSelectDialog.h"
#include "VersionInfo.h"
#include "core/IniFile.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace shell {

Program::Program(core::TimerFactory &timers, MainPartners partners, ProgramParts *parts)
    : m_timers(timers), m_partners(partners), m_parts(parts), m_config(timers.clock(), core::reports())
{
    setConfig(&m_config);
}

Program::~Program()
{
    m_mainWindow.reset();
    m_controller.reset();
    setConfig(nullptr);
}

bool Program::initModules(const StartEnvironment &env)
{
    m_config.initConfiguration(env);
    return m_config.iniOk();
}

QString Program::noIniMessage() const
{
    return QStringLiteral("Keine INI-Datei gefunden. Gesucht: ") + m_config.searchedIniFiles().join(QStringLiteral(", "));
}

void Program::createWindows()
{
    m_controller = std::make_unique<MainController>(m_config, core::reports(), m_timers, m_partners);
    m_mainWindow = std::make_unique<MainWindow>(*m_controller, m_config);
    if (m_places) m_mainWindow->restorePlace(*m_places);
    connect(m_controller.get(), &MainController::quitStarted, this, &Program::keepPlaces);
    connect(m_controller.get(), &MainController::quitFinished, this, &Program::quitRequested);
    connect(m_mainWindow.get(), &MainWindow::closed, this, &Program::quitRequested);
    if (m_parts) m_parts->createToolWindows(m_mainWindow.get());

    m_selectDialog = new StartSelectDialog(m_mainWindow.get(), &m_config);
    m_toolWindowBase = new ToolWindow(m_mainWindow->rightPanel(), m_config, helpShower());
    m_toolWindowBase->setTag(99);
    m_toolWindowBase->hide();

    const QString description = m_parts
        ? m_parts->descriptionVersion()
        : core::IniFile(m_config.getSysModFile()).readString(QStringLiteral("id"), QStringLiteral("version"), QStringLiteral("??"));
    m_versionInfo = buildVersionInfo(m_config, QCoreApplication::applicationFilePath(), description);
    m_controller->setEditVersion(m_versionInfo.title);
    QObject::connect(m_mainWindow.get(), &MainWindow::infoClicked, m_mainWindow.get(), [this] {
        versionWindow().show();
        versionWindow().raise();
    });
}

VersionWindow &Program::versionWindow()
{
    if (!m_versionWindow) {
        m_versionWindow = new VersionWindow(m_mainWindow->rightPanel(), m_config, helpShower(), m_versionInfo);
        m_versionWindow->hide();
    }
    return *m_versionWindow;
}

std::function<void(const QString &)> Program::helpShower()
{
    return [form = m_mainWindow.get()](const QString &topic) { form->showHelp(topic); };
}

// Once, as the shutdown begins: the windows it closes were open.
void Program::keepPlaces()
{
    if (!m_places || !m_mainWindow || m_placesKept) return;
    m_placesKept = true;
    m_mainWindow->keepPlace(*m_places);
    m_places->keepAll();
}

void Program::finalize()
{
    keepPlaces();
    m_mainWindow.reset();
    m_controller.reset();
    m_config.finalizeConfiguration();
}

}  // namespace shell
