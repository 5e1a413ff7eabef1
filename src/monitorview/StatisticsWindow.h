#pragma once

#include "core/FileWrite.h"
#include "monitor/StatisticsReader.h"
#include "widgets/MadeOnFirstShow.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

class QBarCategoryAxis;
class QBarSeries;
class QBarSet;
class QChart;
class QChartView;
class QLabel;
class QPushButton;
class QValueAxis;

namespace shell {
class Configuration;
}

namespace monitorview {

// The statistics window: calls and parking trips per floor as a bar chart,
// three bars a floor, with their values on them; the chart can be saved as PNG.
class StatisticsWindow : public widgets::MadeOnFirstShow<QWidget> {
public:
    enum Series { LandingCalls, CarCalls, ParkingTrips, SeriesCount };

    StatisticsWindow(const shell::Configuration &config, QWidget *parent = nullptr);

    // One bar a series for each row, in floor order; earlier bars go.
    void setRows(const std::vector<monitor::StatisticsRow> &rows);

    QChart *chart() { return madeControl(&StatisticsWindow::m_chart); }
    QBarSet *barSet(Series series);
    QLabel *titleLabel() { return madeControl(&StatisticsWindow::m_title); }
    QPushButton *saveButton() { return madeControl(&StatisticsWindow::m_saveButton); }
    // The title and the chart as one picture.
    QPixmap picture();
    // Writes picture() as PNG through a temporary file; an earlier file stays whole on failure.
    core::WriteOutcome savePng(const QString &fileName);
    static core::WriteOutcome writePng(const QImage &picture, const QString &fileName);
    // The text a click on bar index of series shows.
    QString barText(Series series, int index) const;
    void barClicked(Series series, int index);

    // Shows a click's text; unset: a message box.
    std::function<void(const QString &text)> showMessage;
    // Asks for the picture's file; empty: cancelled. Unset: a save dialog in the data folder.
    std::function<QString()> chooseFile;

private:
    // A chart costs a good part of the program's start, and most sessions never draw one:
    // it is made with the first rows at the latest.
    void make() override;
    // The window's entry of section "unit55", the built-in text where the file lacks it.
    QString text(int number, const QString &builtIn) const;
    void save();

    const shell::Configuration &m_config;
    QWidget *m_frame = nullptr;
    QLabel *m_title = nullptr;
    QChart *m_chart = nullptr;
    QChartView *m_view = nullptr;
    QBarSeries *m_series = nullptr;
    QBarSet *m_sets[SeriesCount] = {};
    QBarCategoryAxis *m_floors = nullptr;
    QValueAxis *m_counts = nullptr;
    QPushButton *m_saveButton = nullptr;
};

}  // namespace monitorview
