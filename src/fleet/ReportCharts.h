#pragma once

#include "Report.h"

namespace fleet {

// The report's pictures drawn with Qt Charts into PNG images; needs a
// QApplication (offscreen is enough).
class ReportCharts : public ReportPictures {
public:
    QByteArray tripsChart(const InstallationSection &installation) override;
    QByteArray faultsChart(const InstallationSection &installation) override;
    QByteArray topCodesChart(const QList<CodeCount> &codes) override;
};

}  // namespace fleet
