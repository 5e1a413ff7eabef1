#pragma once

#include "monitor/StatisticsControl.h"
#include "widgets/MadeOnFirstShow.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace core {
class LanguageTexts;
}

namespace monitorview {

// The "Statistik" tab: fetch button, identifier and progress lines, the grid
// of calls and trips per floor with its totals, and the button for the chart.
class StatisticsTab : public widgets::MadeOnFirstShow<QWidget> {
    Q_OBJECT
public:
    // Without texts the built-in German captions.
    explicit StatisticsTab(monitor::StatisticsControl &control, QWidget *parent = nullptr, const core::LanguageTexts *texts = nullptr);
    ~StatisticsTab() override;

    QPushButton *fetchButton() { return madeControl(&StatisticsTab::m_fetchButton); }
    QPushButton *chartButton() { return madeControl(&StatisticsTab::m_chartButton); }
    QLabel *identifierLabel() { return madeControl(&StatisticsTab::m_identifierLabel); }
    QLabel *statusLabel() { return madeControl(&StatisticsTab::m_statusLabel); }
    QTableWidget *grid() { return madeControl(&StatisticsTab::m_grid); }
    // The grid's text at (row, column) as laid out, the header being row 0.
    QString cellText(int row, int column) const;

signals:
    // "Bar": show the chart window.
    void chartRequested();

private:
    // Most sessions never open this tab: it shows what the control holds once they do.
    void make() override;
    void showControl();

    monitor::StatisticsControl &m_control;
    const core::LanguageTexts *m_texts;
    QPushButton *m_fetchButton = nullptr;
    QPushButton *m_chartButton = nullptr;
    QLabel *m_identifierLabel = nullptr;
    QLabel *m_statusLabel = nullptr;
    QTableWidget *m_grid = nullptr;
};

}  // namespace monitorview
