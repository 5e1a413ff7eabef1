#pragma once

#include <QWidget>

#include <vector>

class QHBoxLayout;
class QVBoxLayout;

namespace widgets {

// Sections stacked in one column, or side by side in two balanced columns
// once the width holds two: a page that grows wider gets shorter instead of
// leaving half of its area empty.
class ColumnFlow : public QWidget {
public:
    explicit ColumnFlow(QWidget *parent = nullptr);

    void addSection(QWidget *section);
    int columnCount() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int columnsFor(int width) const;
    void arrange(int columns);

    std::vector<QWidget *> m_sections;
    QHBoxLayout *m_row;
    QVBoxLayout *m_left;
    QVBoxLayout *m_right;
    int m_columns = 1;
};

}  // namespace widgets
