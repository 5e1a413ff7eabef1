#include "Lamp.h"

#include "core/BgrColour.h"

#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace widgets {

Lamp::Lamp(QWidget *parent, unsigned bgr, int size) : QFrame(parent), m_colour(~bgr)
{
    setFixedSize(size, size);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAutoFillBackground(true);
    setLampColour(bgr);
}

void Lamp::setLampColour(unsigned bgr)
{
    // Traffic lamps flash with every byte: only a new colour repaints.
    if (bgr == m_colour) return;
    m_colour = bgr;
    QPalette p = palette();
    p.setColor(QPalette::Window, core::colourFromBgr(bgr));
    setPalette(p);
}

void Lamp::mousePressEvent(QMouseEvent *event)
{
    // The press goes on to the parent as well: a click on the session panel's
    // lamps is a click on their group box.
    QFrame::mousePressEvent(event);
    emit clicked();
}

void Lamp::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: emit clicked(); break;
    default: QFrame::keyPressEvent(event);
    }
}

void Lamp::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (!hasFocus()) return;
    // A ring in the highlight colour inside the border: styles draw no focus
    // frame of their own for a plain frame.
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawRect(contentsRect().adjusted(1, 1, -1, -1));
}

void Lamp::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&Lamp::clicked)) setFocusPolicy(Qt::TabFocus);  // a click leaves the focus where it was
    QFrame::connectNotify(signal);
}

}  // namespace widgets
