#include "Banner.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QtMath>
#include <QPainter>

namespace widgets {

namespace {
constexpr int Height = 37;
const QColor Dark(0x1c, 0x35, 0x6e), Light(0x3d, 0x63, 0xa8), Gold(0xf2, 0xc2, 0x1a);
const QString Name = QStringLiteral("HALTRON");

// The text starts right of the doors; its two lines fill the height.
qreal textLeft(qreal height) { return height * 7 / 8; }

QFont nameFont(QFont font, qreal height)
{
    font.setBold(true);
    font.setPixelSize(qRound(height * 0.42));
    return font;
}

QFont subtitleFont(QFont font, qreal height)
{
    font.setPixelSize(qRound(height * 0.26));
    return font;
}
}  // namespace

Banner::Banner(const QString &subtitle, QWidget *parent) : QWidget(parent), m_subtitle(subtitle)
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setMinimumWidth(1);  // a narrow window cuts it
}

QSize Banner::sizeHint() const
{
    const int text = qMax(QFontMetrics(nameFont(font(), Height)).horizontalAdvance(Name),
                          QFontMetrics(subtitleFont(font(), Height)).horizontalAdvance(m_subtitle));
    return {qCeil(textLeft(Height)) + text + Height / 3, Height};
}

void Banner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal h = height();
    QLinearGradient ground(0, 0, width(), 0);
    ground.setColorAt(0, Dark);
    ground.setColorAt(1, Light);
    painter.fillRect(rect(), ground);

    // Two lift doors, a gap of light between them.
    const qreal unit = h / 8.0;
    painter.fillRect(QRectF(unit, unit, unit * 1.5, h - 2 * unit), Gold);
    painter.fillRect(QRectF(unit * 2.9, unit, unit * 0.9, h - 2 * unit), Qt::white);
    painter.fillRect(QRectF(unit * 4.2, unit, unit * 1.5, h - 2 * unit), Gold);

    const qreal left = textLeft(h);
    painter.setFont(nameFont(font(), h));
    painter.setPen(Qt::white);
    painter.drawText(QRectF(left, 0, width() - left, h * 0.6), Qt::AlignLeft | Qt::AlignBottom, Name);
    painter.setFont(subtitleFont(font(), h));
    painter.setPen(QColor(0xdd, 0xe6, 0xf5));
    painter.drawText(QRectF(left, h * 0.6, width() - left, h * 0.36), Qt::AlignLeft | Qt::AlignVCenter, m_subtitle);
}

}  // namespace widgets
