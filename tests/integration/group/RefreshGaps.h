#pragma once

#include <QtGlobal>

#include <algorithm>
#include <vector>

// The gaps between a lift's state refreshes (times in ms) from `from` on, sorted:
// on real time a loaded test machine may stretch one now and then, so the
// tests look at the 90th percentile.
inline std::vector<qint64> sortedGaps(const std::vector<qint64> &times, qint64 from)
{
    std::vector<qint64> gaps;
    qint64 last = from;
    for (qint64 t : times) {
        if (t <= from) continue;
        gaps.push_back(t - last);
        last = t;
    }
    std::sort(gaps.begin(), gaps.end());
    return gaps;
}

inline qint64 ninetiethPercentile(const std::vector<qint64> &sorted) { return sorted.empty() ? 0 : sorted[sorted.size() * 9 / 10]; }
