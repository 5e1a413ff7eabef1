#include "GroupPicture.h"

#include "core/LanguageEntries.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace groupview {

namespace {
constexpr int Margin = 6;
constexpr int Gap = 4;
constexpr int FooterLines = 3;

const QColor Lit[3] = {QColor(0xD0, 0x20, 0x20), QColor(0x10, 0x90, 0x10), QColor(0xE0, 0xB0, 0x00)};  // up, down, car
const QColor Alarm(0xE0, 0x30, 0x30);
const QColor Warning(0xF0, 0xE0, 0x40);
const QColor SafetyClosed(0x10, 0x90, 0x10);
const QColor CabinColour(0x00, 0x80, 0x80);
const QColor CabinInside(0xF0, 0xE8, 0xC0);

void drawTriangle(QPainter &p, const QRect &r, bool up, const QColor &fill)
{
    QPainterPath path;
    const QRectF f = QRectF(r).adjusted(1, 1, -1, -1);
    if (up) {
        path.moveTo(f.center().x(), f.top());
        path.lineTo(f.bottomRight());
        path.lineTo(f.bottomLeft());
    } else {
        path.moveTo(f.topLeft());
        path.lineTo(f.topRight());
        path.lineTo(f.center().x(), f.bottom());
    }
    path.closeSubpath();
    p.fillPath(path, fill);
    p.drawPath(path);
}

// A text on a coloured band; an invalid colour leaves the window's own.
void drawBand(QPainter &p, const QRect &r, const QString &text, const QColor &background)
{
    if (background.isValid()) p.fillRect(r, background);
    p.drawText(r.adjusted(Gap, 0, -Gap, 0), Qt::AlignVCenter | Qt::AlignLeft, p.fontMetrics().elidedText(text, Qt::ElideRight, r.width() - 2 * Gap));
}

int doorWidth(int state, int half)
{
    // The shaft's counting: 0 closed, 1 closing, 2 opening, 3 open.
    switch (state) {
    case 0: return half;
    case 3: return 2;
    default: return std::max(2, half / 2);
    }
}
}  // namespace

QColor memberColour(int member)
{
    static const QColor colours[] = {QColor(0x1F, 0x63, 0xC8), QColor(0xE0, 0x70, 0x10), QColor(0x20, 0x9A, 0x40), QColor(0xA0, 0x30, 0xB0)};
    return colours[std::clamp(member, 0, 3)];
}

GroupPicture::GroupPicture(const group::GroupPoll &poll, const core::LanguageTexts *texts, QWidget *parent)
    : QWidget(parent), m_poll(poll), m_texts(texts)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMouseTracking(false);
}

QString GroupPicture::text(int number, const char *builtIn) const
{
    return core::languageText(m_texts, QStringLiteral("group"), number, QString::fromUtf8(builtIn));
}

void GroupPicture::setChosenMember(int member)
{
    if (member == m_chosen) return;
    m_chosen = member;
    update();
}

QSize GroupPicture::minimumSizeHint() const
{
    const int line = fontMetrics().height();
    const int columns = std::max<int>(1, int(m_poll.members().size()));
    return {120 + columns * 110, 2 * line + 10 + 6 * 14 + FooterLines * (line + 4)};
}

GroupPicture::Geometry GroupPicture::geometry() const
{
    const auto &members = m_poll.members();
    const QFontMetrics fm = fontMetrics();
    const int line = fm.height();
    Geometry g;
    g.top = group::groupTopFloor(members);
    g.headingHeight = 2 * line + 10;
    g.floorsTop = Margin + g.headingHeight;
    const int footer = FooterLines * (line + 4) + Gap;
    g.rowHeight = std::max(12, (height() - g.floorsTop - footer - Margin) / (g.top + 1));
    g.button = std::clamp(g.rowHeight - 6, 8, 14);
    g.landingX = Margin + fm.horizontalAdvance(QStringLiteral("00")) + 2 * Gap;
    const auto buttons = group::landingButtons(members);
    const bool sideB = std::any_of(buttons.begin(), buttons.end(), [](const group::LandingButton &b) { return b.side == 1; });
    g.columnsX = g.landingX + (sideB ? 2 : 1) * (2 * g.button + 3 * Gap) + Margin;
    g.columnWidth = std::max(60, (width() - g.columnsX - Margin) / std::max<int>(1, int(members.size())));
    return g;
}

int GroupPicture::slotOf(int member) const
{
    const auto &members = m_poll.members();
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i].index == member) return int(i);
    return -1;
}

QRect GroupPicture::landingRect(const group::LandingButton &button) const
{
    const Geometry g = geometry();
    const int x = g.landingX + button.side * (2 * g.button + 3 * Gap) + (button.kind == group::Landing::Down ? g.button + Gap : 0);
    return {x, rowY(g, button.floor) + (g.rowHeight - g.button) / 2, g.button, g.button};
}

QRect GroupPicture::shaftRect(const Geometry &g, int slot) const
{
    const int width = std::clamp(g.columnWidth / 2, 24, 56);
    return {columnX(g, slot) + Margin, g.floorsTop, width, (g.top + 1) * g.rowHeight};
}

QRect GroupPicture::carRect(int member, int floor) const
{
    const int slot = slotOf(member);
    if (slot < 0) return {};
    const Geometry g = geometry();
    return {shaftRect(g, slot).right() + 2 * Gap, rowY(g, floor) + (g.rowHeight - g.button) / 2, g.button, g.button};
}

QRect GroupPicture::headingRect(int member) const
{
    const int slot = slotOf(member);
    if (slot < 0) return {};
    const Geometry g = geometry();
    return {columnX(g, slot) + 2, Margin, g.columnWidth - 4, g.headingHeight - Gap};
}

QRect GroupPicture::cabinRect(int member) const
{
    const int slot = slotOf(member);
    const group::GroupMember *m = m_poll.member(member);
    if (slot < 0 || !m || !m->state) return {};
    const Geometry g = geometry();
    const QRect shaft = shaftRect(g, slot);
    const int floor = std::clamp(m->state->floor, 0, g.top);
    return {shaft.x() + 3, rowY(g, floor) + 2, shaft.width() - 6, g.rowHeight - 4};
}

void GroupPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto &members = m_poll.members();
    if (members.empty()) {
        p.drawText(rect(), Qt::AlignCenter, m_poll.reading() ? text(7, "lese Konfiguration ...") : text(8, "keine Antwort"));
        return;
    }
    const Geometry g = geometry();
    const QColor rule = palette().color(QPalette::Mid);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(Margin, Margin, g.columnsX - Margin, g.headingHeight - Gap), Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap,
               text(6, "Außenrufe"));
    for (int floor = 0; floor <= g.top; ++floor) {
        const int y = rowY(g, floor);
        p.setPen(rule);
        p.drawLine(Margin, y + g.rowHeight, width() - Margin, y + g.rowHeight);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(Margin, y, g.landingX - Margin - Gap, g.rowHeight), Qt::AlignRight | Qt::AlignVCenter, QString::number(floor));
    }
    for (const group::LandingButton &b : group::landingButtons(members)) {
        const bool up = b.kind == group::Landing::Up;
        p.setPen(palette().color(QPalette::Dark));
        drawTriangle(p, landingRect(b), up, group::landingLit(members, b) ? Lit[up ? 0 : 1] : palette().color(QPalette::Button));
    }
    for (int slot = 0; slot < int(members.size()); ++slot) drawMember(p, g, slot);
}

void GroupPicture::drawMember(QPainter &p, const Geometry &g, int slot)
{
    const group::GroupMember &m = m_poll.members()[size_t(slot)];
    const QRect column(columnX(g, slot), Margin, g.columnWidth, height() - 2 * Margin);
    const QRect heading = headingRect(m.index);
    const QFontMetrics fm = fontMetrics();

    // Heading: the member's colour, its name, and its floor and target or when it last answered.
    if (m.index == m_chosen) p.fillRect(heading, palette().color(QPalette::Highlight).lighter(170));
    p.setPen(QPen(memberColour(m.index), 3));
    p.drawLine(heading.left(), heading.top() + 1, heading.right(), heading.top() + 1);
    p.setPen(palette().color(QPalette::WindowText));
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    const int line = fm.height();
    p.drawText(heading.adjusted(Gap, 4, -Gap, 0), Qt::AlignLeft | Qt::AlignTop, text(5, "Aufzug %1").arg(m.index + 1));
    p.setFont(font());
    QString second;
    if (!m.answering)
        second = text(2, "zuletzt %1").arg(m.lastAnswer.isValid() ? m.lastAnswer.toString(QStringLiteral("HH:mm:ss")) : QStringLiteral("--:--:--"));
    else if (m.state)
        second = m.state->target == 255 ? QString::number(m.state->floor)
                                        : QStringLiteral("%1 \u2192 %2").arg(m.state->floor).arg(m.state->target);
    p.drawText(heading.adjusted(Gap, 6 + line, -Gap, 0), Qt::AlignLeft | Qt::AlignTop, second);
    if (m.state && m.state->directionPicture > 0) {
        const QRect arrow(heading.right() - line - Gap, heading.top() + 6 + line, line, line);
        drawTriangle(p, arrow, m.state->directionPicture == 2, palette().color(QPalette::WindowText));
    }

    // Shaft, cabin and car calls.
    const QRect shaft = shaftRect(g, slot);
    p.setPen(palette().color(QPalette::Dark));
    p.setBrush(palette().color(QPalette::Base));
    p.drawRect(shaft);
    p.setBrush(Qt::NoBrush);
    for (int floor = 0; floor <= m.shaft.topFloor && floor <= g.top; ++floor) {
        if (!group::hasCarButton(m, floor)) continue;
        const QRect r = carRect(m.index, floor);
        p.setPen(palette().color(QPalette::Dark));
        p.setBrush(group::carCallLit(m, floor) ? Lit[2] : palette().color(QPalette::Button));
        p.drawRect(r);
        p.setBrush(Qt::NoBrush);
    }
    if (m.state) drawCabin(p, cabinRect(m.index), *m.state);

    const int footerTop = shaft.bottom() + Gap + 1;
    drawStateLines(p, QRect(column.left() + 2, footerTop, g.columnWidth - 4, FooterLines * (line + 4)), m);

    // A member that stopped answering stays in its place, greyed out.
    if (!m.answering) {
        QColor veil = palette().color(QPalette::Window);
        veil.setAlpha(170);
        p.fillRect(column.adjusted(0, g.headingHeight, 0, 0), veil);
    }
}

void GroupPicture::drawCabin(QPainter &p, const QRect &cabin, const monitor::LiftStateView &state) const
{
    // The car's inside shows between its doors as they open.
    p.setPen(palette().color(QPalette::Shadow));
    p.setBrush(CabinInside);
    p.drawRect(cabin);
    const int half = cabin.width() / 2;
    p.setBrush(CabinColour);
    p.drawRect(QRect(cabin.left(), cabin.top(), doorWidth(state.doorA, half), cabin.height()));
    const int b = doorWidth(state.doorB, cabin.width() - half);
    p.drawRect(QRect(cabin.right() - b + 1, cabin.top(), b, cabin.height()));
    p.setBrush(Qt::NoBrush);
}

void GroupPicture::drawStateLines(QPainter &p, const QRect &area, const group::GroupMember &m) const
{
    if (!m.state) return;
    const monitor::LiftStateView &s = *m.state;
    const int line = fontMetrics().height() + 4;
    p.setPen(palette().color(QPalette::WindowText));
    drawBand(p, QRect(area.left(), area.top(), area.width(), line - 1), s.stateText, s.stateIndex != 0 ? Alarm : QColor());
    drawBand(p, QRect(area.left(), area.top() + line, area.width(), line - 1), s.mode.text,
             s.mode.alarm ? Alarm : s.mode.warning ? Warning : QColor());
    const QRect lamp(area.left() + Gap, area.top() + 2 * line + (line - 10) / 2, 10, 10);
    p.setBrush(s.safety < 0 ? palette().color(QPalette::Mid) : s.safety == 0 ? SafetyClosed : Alarm);
    p.drawEllipse(lamp);
    p.setBrush(Qt::NoBrush);
    drawBand(p, QRect(lamp.right() + Gap, area.top() + 2 * line, area.width() - lamp.width() - 2 * Gap, line - 1), s.safetyText, QColor());
}

void GroupPicture::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const auto &members = m_poll.members();
    for (const group::LandingButton &b : group::landingButtons(members)) {
        if (landingRect(b).contains(at)) {
            emit landingCallClicked(b.floor, b.side, b.mode);
            return;
        }
    }
    for (const group::GroupMember &m : members) {
        if (headingRect(m.index).contains(at)) {
            emit memberClicked(m.index);
            return;
        }
        for (int floor = 0; floor <= m.shaft.topFloor; ++floor) {
            if (group::hasCarButton(m, floor) && carRect(m.index, floor).contains(at)) {
                emit carCallClicked(m.index, floor, group::carCallSide(m, floor));
                return;
            }
        }
    }
    QWidget::mousePressEvent(event);
}

}  // namespace groupview
