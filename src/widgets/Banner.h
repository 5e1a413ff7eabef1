#pragma once

#include <QWidget>

namespace widgets {

// The program's name plate at the left of the button bar, drawn rather than
// read from a picture: reading an image would first look through every image
// plugin, a good part of the start, and a drawing stays sharp at any scale.
class Banner : public QWidget {
public:
    explicit Banner(const QString &subtitle, QWidget *parent = nullptr);

    QString subtitle() const { return m_subtitle; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_subtitle;
};

}  // namespace widgets
