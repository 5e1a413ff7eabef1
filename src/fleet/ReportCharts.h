#pragma once

#include "Report.h"

namespace fleet {

// The report's pictures drawn with Qt Charts into PNG images; needs a
// QApplication (offscreen is enough).
class ReportCharts : public ReportPictures {
public:
    explicit ReportCharts(const ReportWords &words) : m_words(words) {}
    QByteArray tripsChart(const InstallationSection &installation) override;
    QByteArray faultsChart(const InstallationSection &installation) override;
    QByteArray topCodesChart(const QList<CodeCount> &codes) override;

private:
    QString memberName(int member) const;

    const ReportWords &m_words;
};

}  // namespace fleet
