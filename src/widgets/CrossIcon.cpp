#include "CrossIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace widgets {

QIcon crossIcon(const QWidget &widget)
{
    QIcon icon;
    for (const int size : {16, 32}) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(widget.palette().color(QPalette::ButtonText), size / 8.0, Qt::SolidLine, Qt::RoundCap));
        const qreal inset = size * 0.28;
        painter.drawLine(QPointF(inset, inset), QPointF(size - inset, size - inset));
        painter.drawLine(QPointF(size - inset, inset), QPointF(inset, size - inset));
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}

}  // namespace widgets
