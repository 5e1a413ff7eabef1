#include "ColumnFlow.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace widgets {

ColumnFlow::ColumnFlow(QWidget *parent) : QWidget(parent)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_left = new QVBoxLayout;
    m_right = new QVBoxLayout;
    m_row->addLayout(m_left, 1);
    m_row->addLayout(m_right, 1);
}

void ColumnFlow::addSection(QWidget *section)
{
    m_sections.push_back(section);
    arrange(m_columns);
}

// Two columns only where each gets the widest section's minimum, so the
// second column never forces the page wider than it is.
int ColumnFlow::columnsFor(int width) const
{
    int widest = 0;
    for (const QWidget *section : m_sections) widest = qMax(widest, section->minimumSizeHint().width());
    return width >= 2 * widest + m_row->spacing() ? 2 : 1;
}

void ColumnFlow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int columns = columnsFor(event->size().width());
    if (columns != m_columns) arrange(columns);
}

void ColumnFlow::arrange(int columns)
{
    m_columns = columns;
    for (QVBoxLayout *column : {m_left, m_right})
        while (QLayoutItem *item = column->takeAt(0)) delete item;
    int total = 0;
    for (const QWidget *section : m_sections) total += section->sizeHint().height();
    // The left column takes sections until it holds about half the height;
    // the rest go right, in their order.
    int leftHeight = 0;
    bool right = false;
    for (QWidget *section : m_sections) {
        const int height = section->sizeHint().height();
        right = right || (columns == 2 && leftHeight > 0 && leftHeight + height / 2 > total / 2);
        (right ? m_right : m_left)->addWidget(section);
        leftHeight += height;
    }
    m_left->addStretch(1);
    m_right->addStretch(1);
    m_row->setStretch(1, columns == 2 ? 1 : 0);
}

}  // namespace widgets
