#include "ReportCharts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QStackedBarSeries>
#include <QBuffer>
#include <QCoreApplication>
#include <QChart>
#include <QDateTimeAxis>
#include <QGraphicsScene>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <memory>

namespace fleet {

namespace {

constexpr QSize PictureSize(860, 340);

QByteArray png(QChart *chart)
{
    QGraphicsScene scene;
    scene.addItem(chart);  // the scene owns the chart from here
    chart->setGeometry(QRectF(QPointF(0, 0), PictureSize));
    chart->setAnimationOptions(QChart::NoAnimation);
    // The chart lays out its axes and labels in posted events; without them the labels are elided.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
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
    const int step = (top + 4) / 5;  // at most five steps, each a whole number
    const int steps = (top + step - 1) / step;
    auto *axis = new QValueAxis;
    axis->setRange(0, step * steps);
    axis->setTickCount(steps + 1);
    axis->setLabelFormat(QStringLiteral("%d"));
    return axis;
}

// Distinct colours for the codes of a stack; the theme's own grow too pale after five.
QColor codeColour(int index)
{
    static const QColor colours[] = {0x1f77b4, 0xff7f0e, 0x2ca02c, 0xd62728, 0x9467bd, 0x8c564b,
                                     0xe377c2, 0x7f7f7f, 0xbcbd22, 0x17becf, 0x393b79, 0xad494a};
    return colours[index % int(std::size(colours))];
}

// Labels turned, so dates and codes keep their whole text however many there are.
QBarCategoryAxis *categoryAxis(const QStringList &labels)
{
    auto *axis = new QBarCategoryAxis;
    axis->append(labels);
    axis->setLabelsAngle(-45);
    return axis;
}

}  // namespace

QString ReportCharts::memberName(int member) const
{
    return member < 0 ? m_words.text(19, "Steuerung") : m_words.text(20, "Aufzug %1").arg(member);
}

QByteArray ReportCharts::tripsChart(const InstallationSection &installation)
{
    bool any = false;
    for (const QList<TripRate> &rates : installation.tripRates) any = any || !rates.isEmpty();
    if (!any) return {};
    QChart *chart = newChart(m_words.text(17, "Fahrten pro Tag"));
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
    count->applyNiceNumbers();
    return png(chart);
}

QByteArray ReportCharts::faultsChart(const InstallationSection &installation)
{
    if (installation.faultsByCode.isEmpty()) return {};
    // A bar a month, stacked by code: the most frequent codes by name, the rest together.
    constexpr int Named = 8;
    QMap<QDate, QMap<QString, int>> months;
    QMap<QString, int> totals;
    for (auto it = installation.faultsByCode.cbegin(); it != installation.faultsByCode.cend(); ++it)
        for (auto day = it.value().cbegin(); day != it.value().cend(); ++day) {
            months[QDate(day.key().year(), day.key().month(), 1)][it.key()] += day.value();
            totals[it.key()] += day.value();
        }
    QList<QString> named = totals.keys();
    std::stable_sort(named.begin(), named.end(), [&](const QString &a, const QString &b) { return totals[a] > totals[b]; });
    const bool others = named.size() > Named;
    named.resize(qMin<qsizetype>(named.size(), Named));

    QChart *chart = newChart(m_words.text(21, "Fehler nach Code und Monat"));
    chart->legend()->setAlignment(Qt::AlignRight);
    auto *series = new QStackedBarSeries;
    for (qsizetype i = 0; i < named.size() + (others ? 1 : 0); ++i) {
        auto *set = new QBarSet(i < named.size() ? named[i] : m_words.text(22, "andere"));
        set->setColor(codeColour(int(i)));
        for (const auto &codes : months) {
            int count = 0;
            for (auto it = codes.cbegin(); it != codes.cend(); ++it)
                if (i < named.size() ? it.key() == named[i] : !named.contains(it.key())) count += it.value();
            set->append(count);
        }
        series->append(set);
    }
    int top = 1;
    QStringList labels;
    for (auto it = months.cbegin(); it != months.cend(); ++it) {
        int sum = 0;
        for (int count : it.value()) sum += count;
        top = qMax(top, sum);
        labels << it.key().toString(QStringLiteral("MM.yyyy"));
    }
    chart->addSeries(series);
    auto *axis = categoryAxis(labels);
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
    QChart *chart = newChart(m_words.text(23, "Häufigste Fehler der Flotte"));
    chart->legend()->hide();
    auto *series = new QBarSeries;
    auto *set = new QBarSet(m_words.text(14, "Anzahl"));
    QStringList labels;
    int top = 1;
    for (const CodeCount &code : codes) {
        set->append(code.count);
        labels << code.code;
        top = qMax(top, code.count);
    }
    auto *axis = categoryAxis(labels);
    series->append(set);
    chart->addSeries(series);
    auto *count = countAxis(top);
    chart->addAxis(axis, Qt::AlignBottom);
    chart->addAxis(count, Qt::AlignLeft);
    series->attachAxis(axis);
    series->attachAxis(count);
    return png(chart);
}

}  // namespace fleet
