#pragma once

#include <QLineEdit>
#include <QString>

namespace widgets {

// Shows a polled value in a read-only field. The poll repeats the same value
// many times a second: only a new text repaints, and a long one shows its start.
inline void showValue(QLineEdit *field, const QString &text)
{
    if (!field || field->text() == text) return;
    field->setText(text);
    field->setCursorPosition(0);
}

}  // namespace widgets
