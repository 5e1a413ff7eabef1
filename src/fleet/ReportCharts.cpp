#include "ReportCharts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QDateTimeAxis>
#include <QGraphicsScene>
#include <QHorizontalBarSeries>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <memory>

namespace fleet {

namespace {

constexpr QSize PictureSize(720, 300);

QByteArray png(QChart *chart)
{
    QGraphicsScene scene;
    scene.addItem(chart);  // the scene owns the chart from here
    chart->setGeometry(QRectF(QPointF(0, 0), PictureSize));
    chart->setAnimationOptions(QChart::NoAnimation);
    QImage image(PictureSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), PictureSize), QRectF(QPointF(0, 0), PictureSize));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QChart *newChart(const QString &title)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

// Whole counts from 0 to top.
QValueAxis *countAxis(int top)
{
    auto *axis = new QValueAxis;
    axis->setRange(0, top);
    axis->setTickCount(qMin(top, 5) + 1);
    axis->setLabelFormat(QStringLiteral("%d"));
    return axis;
}

QString memberName(int member) { return member < 0 ? QStringLiteral("Steuerung") : QStringLiteral("Aufzug %1").arg(member); }

}  // namespace

QByteArray ReportCharts::tripsChart(const InstallationSection &installation)
{
    bool any = false;
    for (const QList<TripRate> &rates : installation.tripRates) any = any || !rates.isEmpty();
    if (!any) return {};
    QChart *chart = newChart(QStringLiteral("Fahrten pro Tag"));
    auto *time = new QDateTimeAxis;
    time->setFormat(QStringLiteral("dd.MM.yy"));
    auto *count = new QValueAxis;
    count->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(count, Qt::AlignLeft);
    QDateTime first, last;
    double top = 1;
    for (auto it = installation.tripRates.cbegin(); it != installation.tripRates.cend(); ++it) {
        auto *series = new QLineSeries;
        series->setName(memberName(it.key()));
        series->setPointsVisible(true);
        for (const TripRate &rate : it.value()) {
            series->append(double(rate.when.toMSecsSinceEpoch()), rate.perDay);
            top = qMax(top, rate.perDay);
            if (!first.isValid() || rate.when < first) first = rate.when;
            if (!last.isValid() || rate.when > last) last = rate.when;
        }
        chart->addSeries(series);
        series->attachAxis(time);
        series->attachAxis(count);
    }
    // One point alone still gets a day's width of axis.
    time->setRange(first.addSecs(-43200), last.addSecs(43200));
    count->setRange(0, top * 1.1);
    return png(chart);
}

QByteArray ReportCharts::faultsChart(const InstallationSection &installation)
{
    if (installation.faultsByCode.isEmpty()) return {};
    QSet<QDate> daySet;
    for (const auto &days : installation.faultsByCode)
        for (auto it = days.cbegin(); it != days.cend(); ++it) daySet.insert(it.key());
    QList<QDate> days(daySet.cbegin(), daySet.cend());
    std::sort(days.begin(), days.end());
    QChart *chart = newChart(QStringLiteral("Fehler nach Code"));
    auto *series = new QBarSeries;
    int top = 1;
    for (auto it = installation.faultsByCode.cbegin(); it != installation.faultsByCode.cend(); ++it) {
        auto *set = new QBarSet(it.key());
        for (const QDate &day : days) {
            set->append(it.value().value(day));
            top = qMax(top, it.value().value(day));
        }
        series->append(set);
    }
    chart->addSeries(series);
    auto *axis = new QBarCategoryAxis;
    for (const QDate &day : days) axis->append(day.toString(QStringLiteral("dd.MM.yy")));
    auto *count = countAxis(top);
    chart->addAxis(axis, Qt::AlignBottom);
    chart->addAxis(count, Qt::AlignLeft);
    series->attachAxis(axis);
    series->attachAxis(count);
    return png(chart);
}

QByteArray ReportCharts::topCodesChart(const QList<CodeCount> &codes)
{
    if (codes.isEmpty()) return {};
    QChart *chart = newChart(QStringLiteral("Häufigste Fehler der Flotte"));
    chart->legend()->hide();
    auto *series = new QHorizontalBarSeries;
    auto *set = new QBarSet(QStringLiteral("Anzahl"));
    auto *axis = new QBarCategoryAxis;
    int top = 1;
    // Most frequent on top: the axis counts from the bottom.
    for (qsizetype i = codes.size() - 1; i >= 0; --i) {
        set->append(codes[i].count);
        axis->append(codes[i].code);
        top = qMax(top, codes[i].count);
    }
    series->append(set);
    chart->addSeries(series);
    auto *count = countAxis(top);
    chart->addAxis(axis, Qt::AlignLeft);
    chart->addAxis(count, Qt::AlignBottom);
    series->attachAxis(axis);
    series->attachAxis(count);
    return png(chart);
}

}  // namespace fleet
