#pragma once

#include "GuiTestSupport.h"
#include "TestApp.h"
#include "app/Haltron.h"
#include "core/Reports.h"
#include "core/Timer.h"
#include "shell/MainWindow.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

// Starts the program in-process on virtual time in dir, with the delivered
// German texts, "methode" as given and more INI lines, its main window shown.
inline std::unique_ptr<app::Haltron> startProgram(const QTemporaryDir &dir, core::VirtualTime &time, const QString &methode,
                                                  const QString &moreIni = {})
{
    testsupport::testApp<QApplication>();
    core::reports().reset();
    writeText(dir.filePath(QStringLiteral("test.ini")), testIni(methode) + moreIni);
    QFile::copy(QStringLiteral(HALTRON_DATA_DIR "/haltron_de.lng"), dir.filePath(QStringLiteral("de.lng")));
    auto haltron = std::make_unique<app::Haltron>(time);
    const shell::StartEnvironment env{{QStringLiteral("haltron"), QStringLiteral("/i=test.ini")}, dir.path(), dir.path(), {}};
    if (!haltron->initModules(env)) return nullptr;
    haltron->createWindows();
    haltron->applyStartSettings();
    haltron->program().mainWindow().show();
    return haltron;
}

// Ends a program started in-process as the exit button would, on virtual time,
// and lets go of it; nothing when none runs.
inline void endProgram(std::unique_ptr<app::Haltron> &haltron, core::VirtualTime &time)
{
    if (!haltron) return;
    haltron->program().quit();
    time.advance(1000);
    haltron->program().finalize();
    haltron.reset();
}
