#pragma once

#include <QWidget>

namespace group {
class GroupPoll;
}

namespace groupview {

// The strip under the columns: each cabin's floor over the last ten minutes,
// one line per lift in its colour, now at the right edge.
class GroupTraceView : public QWidget {
    Q_OBJECT
public:
    explicit GroupTraceView(const group::GroupPoll &poll, QWidget *parent = nullptr);
    // The strip as a picture, as it is saved.
    QImage picture() const;
    QSize minimumSizeHint() const override { return {300, 110}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void draw(QPainter &p, const QRect &area) const;

    const group::GroupPoll &m_poll;
};

}  // namespace groupview
