#include "GroupTraceView.h"

#include "GroupPicture.h"
#include "group/GroupCalls.h"

#include <QPainter>
#include <QPainterPath>

namespace groupview {

GroupTraceView::GroupTraceView(const group::GroupPoll &poll, QWidget *parent) : QWidget(parent), m_poll(poll)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QImage GroupTraceView::picture() const
{
    QImage image(size() * devicePixelRatioF(), QImage::Format_ARGB32);
    image.setDevicePixelRatio(devicePixelRatioF());
    image.fill(palette().color(QPalette::Base));
    QPainter p(&image);
    draw(p, rect());
    return image;
}

void GroupTraceView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    draw(p, rect());
}

void GroupTraceView::draw(QPainter &p, const QRect &area) const
{
    p.setRenderHint(QPainter::Antialiasing);
    const int top = std::max(1, group::groupTopFloor(m_poll.members()));
    const QFontMetrics fm = p.fontMetrics();
    const QRect plot = area.adjusted(fm.horizontalAdvance(QStringLiteral("00")) + 10, 6, -6, -fm.height() - 4);
    const qint64 now = m_poll.nowMs();
    const qint64 span = group::GroupTrace::SpanMs;
    const auto x = [&](qint64 at) { return plot.left() + double(plot.width()) * double(at - (now - span)) / double(span); };
    const auto y = [&](int floor) { return plot.bottom() - double(plot.height()) * floor / top; };

    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(plot);
    p.setPen(palette().color(QPalette::WindowText));
    for (int floor : {0, top}) p.drawText(QRectF(area.left(), y(floor) - fm.height() / 2.0, plot.left() - area.left() - 4, fm.height()),
                                          Qt::AlignRight | Qt::AlignVCenter, QString::number(floor));
    // Minutes back from now under the strip.
    for (int minutes = 0; minutes <= 10; minutes += 2) {
        const double at = x(now - qint64(minutes) * 60000);
        p.drawLine(QPointF(at, plot.bottom()), QPointF(at, plot.bottom() + 3));
        p.drawText(QRectF(at - 30, plot.bottom() + 3, 60, fm.height()), Qt::AlignHCenter, minutes ? QStringLiteral("-%1'").arg(minutes) : QStringLiteral("0"));
    }
    p.save();
    p.setClipRect(plot);
    for (const group::GroupMember &m : m_poll.members()) {
        const auto &points = m_poll.trace().points(m.index);
        if (points.empty()) continue;
        QPainterPath path;
        path.moveTo(x(points.front().atMs), y(points.front().floor));
        for (size_t i = 1; i < points.size(); ++i) {
            path.lineTo(x(points[i].atMs), y(points[i - 1].floor));
            path.lineTo(x(points[i].atMs), y(points[i].floor));
        }
        path.lineTo(x(now), y(points.back().floor));
        p.setPen(QPen(memberColour(m.index), 2));
        p.drawPath(path);
    }
    p.restore();
}

}  // namespace groupview
