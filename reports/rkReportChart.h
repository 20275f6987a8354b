#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One measured direction of one drive as an inline SVG chart: the current rate of each second and
// the running average as lines, against a dashed line at the rate the cameras need. The lines are
// drawn in the figures' own units (seconds, MB/s) inside a scaling group, so the picture holds
// the measured values themselves; the chart fills the width it is given, on screen and on paper.
namespace rkReportChart {

struct Point {
    std::uint32_t second = 0;
    double currentMBps = 0.0;
    double averageMBps = 0.0;
};

// `seconds` is the length of the timed phase, the width of the time axis; `label` names the chart
// for screen readers and is escaped here.
std::string svg(const std::vector<Point>& points, double expectedMBps, std::uint32_t seconds, const std::string& label);

// The axis maximum and tick step for values up to `highest`: a step of 1, 2, 2.5 or 5 times a
// power of ten, about `ticks` of them.
struct Scale {
    double maximum;
    double step;
};
Scale niceScale(double highest, int ticks);

}  // namespace rkReportChart
