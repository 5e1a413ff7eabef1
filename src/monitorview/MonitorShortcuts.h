#pragma once

#include "MonitorWindow.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

namespace monitorview {

// F5 presses the monitor's STOP/RUN button wherever the focus is in its window.
inline void addMonitorShortcuts(MonitorWindow &window)
{
    const QKeySequence keys(Qt::Key_F5);
    auto *shortcut = new QShortcut(keys, &window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window.stopButton(), &QPushButton::click);
    window.stopButton()->setToolTip(keys.toString(QKeySequence::NativeText));
}

}  // namespace monitorview
