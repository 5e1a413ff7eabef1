#pragma once

#include "group/GroupCalls.h"

#include <QRect>
#include <QWidget>

#include <vector>

namespace core {
class LanguageTexts;
}

namespace groupview {

// The colour that marks a member in the picture's headings and in the trace.
QColor memberColour(int member);

// Every lift of the group side by side on one floor scale: the shared landing
// calls on the left, then one column per member with its heading, shaft, cabin,
// car calls and state. Drawn from the polling plan's members; a click on a
// button or a heading is told as a signal.
class GroupPicture : public QWidget {
    Q_OBJECT
public:
    GroupPicture(const group::GroupPoll &poll, const core::LanguageTexts *texts, QWidget *parent = nullptr);

    void setChosenMember(int member);
    int chosenMember() const { return m_chosen; }

    // Where things are drawn now, for clicks (and tests).
    QRect landingRect(const group::LandingButton &button) const;
    QRect carRect(int member, int floor) const;
    QRect headingRect(int member) const;
    QRect cabinRect(int member) const;

    QSize minimumSizeHint() const override;

signals:
    void landingCallClicked(int floor, int side, int mode);
    void carCallClicked(int member, int floor, int side);
    void memberClicked(int member);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    struct Geometry {
        int top = 0;           // the group's top floor
        int rowHeight = 0;
        int floorsTop = 0;     // y of the top floor's row
        int landingX = 0;      // left edge of side A's landing buttons
        int columnsX = 0;
        int columnWidth = 0;
        int headingHeight = 0;
        int button = 0;
    };
    Geometry geometry() const;
    int rowY(const Geometry &g, int floor) const { return g.floorsTop + (g.top - floor) * g.rowHeight; }
    int columnX(const Geometry &g, int slot) const { return g.columnsX + slot * g.columnWidth; }
    int slotOf(int member) const;
    QRect shaftRect(const Geometry &g, int slot) const;
    void drawMember(QPainter &p, const Geometry &g, int slot);
    void drawCabin(QPainter &p, const QRect &cabin, const monitor::LiftStateView &state) const;
    void drawStateLines(QPainter &p, const QRect &area, const group::GroupMember &m) const;
    QString text(int number, const char *builtIn) const;

    const group::GroupPoll &m_poll;
    const core::LanguageTexts *m_texts;
    int m_chosen = -1;
};

}  // namespace groupview
