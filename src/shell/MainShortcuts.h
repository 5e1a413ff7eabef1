#pragma once

#include "MainWindow.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QShortcut>
#include <QToolButton>

namespace shell {

// The main window's keys: Ctrl+L as the Link button, Ctrl+Q as Ende (F1 opens
// the help in the window itself). Each presses its button, so a disabled
// button keeps its key from acting too.
inline void addMainShortcuts(MainWindow &window)
{
    const auto press = [&window](const QKeySequence &keys, QAbstractButton *button) {
        QObject::connect(new QShortcut(keys, &window), &QShortcut::activated, button, &QAbstractButton::click);
        button->setToolTip(keys.toString(QKeySequence::NativeText));
    };
    press(QKeySequence(Qt::CTRL | Qt::Key_L), window.linkButton());
    press(QKeySequence(Qt::CTRL | Qt::Key_Q), window.exitButton());
}

}  // namespace shell
