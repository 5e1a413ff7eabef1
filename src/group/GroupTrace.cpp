#include "GroupTrace.h"

namespace group {

void GroupTrace::add(int member, qint64 atMs, int floor)
{
    if (member < 0 || member >= int(m_points.size())) return;
    auto &line = m_points[size_t(member)];
    if (!line.empty() && line.back().floor == floor) return;
    line.push_back({atMs, floor});
    while (line.size() > 1 && line[1].atMs <= atMs - SpanMs) line.pop_front();
}

void GroupTrace::clear()
{
    for (auto &line : m_points) line.clear();
}

const std::deque<GroupTrace::Point> &GroupTrace::points(int member) const
{
    static const std::deque<Point> none;
    return member >= 0 && member < int(m_points.size()) ? m_points[size_t(member)] : none;
}

}  // namespace group
