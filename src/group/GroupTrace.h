#pragma once

#include <QtGlobal>

#include <array>
#include <deque>

namespace group {

// Each cabin's floor over the last minutes: one step line per lift, a point
// where its floor changed. Older points go, but the last one before the window
// stays, so a lift that stood all along still has a line.
class GroupTrace {
public:
    static constexpr qint64 SpanMs = 10 * 60 * 1000;
    struct Point {
        qint64 atMs;
        int floor;
    };

    void add(int member, qint64 atMs, int floor);
    void clear();
    const std::deque<Point> &points(int member) const;

private:
    std::array<std::deque<Point>, 4> m_points;
};

}  // namespace group
