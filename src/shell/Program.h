#pragma once

#include "Configuration.h"
#include "MainController.h"
#include "VersionInfo.h"
#include "core/Timer.h"

#include <QObject>

#include <functional>
#include <memory>

class QWidget;
namespace widgets {
class WindowPlaces;
}

namespace shell {

class VersionWindow;
class ToolWindow;
class MainWindow;
class StartSelectDialog;

// What the program's owner adds to the run.
class ProgramParts {
public:
    virtual ~ProgramParts() = default;
    // The windows that come between the main window and the start selection
    // (port, line, queue, phone book), with the main window as parent.
    virtual void createToolWindows(QWidget *mainWindow) = 0;
    // Version of the parameter description file.
    virtual QString descriptionVersion() const = 0;
};

// The program's run in its fixed order: module initialisation, window
// creation, start settings, (message loop), Quit, finalisation.
class Program : public QObject {
    Q_OBJECT
public:
    // partners: what the main window drives, built before it (none in a window test).
    // parts: none in a window test; then there are no tool windows and the
    // description's version is read from [id] version of its file.
    explicit Program(core::TimerFactory &timers, MainPartners partners = {}, ProgramParts *parts = nullptr);
    ~Program() override;

    // Module initialisation; false when no INI file was found.
    bool initModules(const StartEnvironment &env);
    QString noIniMessage() const;
    void createWindows();
    void applyStartSettings() { m_controller->applyStartSettings(); }
    void quit() { m_controller->quit(); }
    // Windows go first (their places kept), then the logs get their closing lines.
    void finalize();
    // Where the windows were; none: nothing is restored or kept (tests, batch visits).
    void setWindowPlaces(widgets::WindowPlaces *places) { m_places = places; }

    Configuration &config() { return m_config; }
    MainController &controller() { return *m_controller; }
    MainWindow &mainWindow() { return *m_mainWindow; }
    StartSelectDialog &selectDialog() { return *m_selectDialog; }
    ToolWindow &toolBase() { return *m_toolWindowBase; }
    // Made when first asked for ("Info").
    VersionWindow &versionWindow();

signals:
    // The shutdown finished or the main window closed: the message loop ends.
    void quitRequested();

private:
    void keepPlaces();
    // The help topic opens in the main window's help viewer.
    std::function<void(const QString &)> helpShower();

    core::TimerFactory &m_timers;
    MainPartners m_partners;
    ProgramParts *m_parts;
    widgets::WindowPlaces *m_places = nullptr;
    bool m_placesKept = false;
    Configuration m_config;
    std::unique_ptr<MainController> m_controller;
    std::unique_ptr<MainWindow> m_mainWindow;
    StartSelectDialog *m_selectDialog = nullptr;
    ToolWindow *m_toolWindowBase = nullptr;
    VersionWindow *m_versionWindow = nullptr;
    VersionInfo m_versionInfo;
};

}  // namespace shell
