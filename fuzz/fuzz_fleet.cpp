// The files the fleet tool reads, whatever their bytes: the first byte picks
// the kind (visit list, batch summary lines, batch log), the rest is the file.

#include "fleet/VisitList.h"
#include "fleet/VisitOutcome.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size == 0) return 0;
    const QByteArray content(reinterpret_cast<const char *>(bytes) + 1, qsizetype(size - 1));
    switch (bytes[0] % 3) {
    case 0:
        fleet::parseVisitList(content);
        break;
    case 1: {
        QStringList errors;
        fleet::parseSummaryLines(content, errors);
        break;
    }
    default:
        fleet::faultsInLog(QString::fromUtf8(content), QDateTime(QDate(2026, 12, 10), QTime(3, 58, 19)));
        break;
    }
    return 0;
}
