#include "reports/rkReportChart.h"

#include <algorithm>
#include <cmath>

#include "reports/rkReportMarkup.h"

namespace rkReportChart {
namespace {

using rkReportMarkup::fixed;

// The drawing in viewBox units, sized to stay readable both across a screen page and in half the
// width of A4, where a drive's two directions print side by side.
constexpr double kWidth = 560.0;
constexpr double kHeight = 230.0;
constexpr double kLeft = 58.0;
constexpr double kRight = 14.0;
constexpr double kTop = 30.0;
constexpr double kBottom = 40.0;
constexpr double kPlotWidth = kWidth - kLeft - kRight;
constexpr double kPlotHeight = kHeight - kTop - kBottom;

// Enough decimals to tell the ticks of that step apart.
int decimalsFor(double step)
{
    int decimals = 0;
    while (decimals < 6 &&
           std::fabs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-9)
        ++decimals;
    return decimals;
}

std::string px(double value)
{
    return fixed(value, 1);
}

std::string line(const std::string& cls, double x1, double y1, double x2, double y2)
{
    return "<line class=\"" + cls + "\" x1=\"" + px(x1) + "\" y1=\"" + px(y1) + "\" x2=\"" + px(x2) + "\" y2=\"" +
           px(y2) + "\"/>";
}

std::string text(const std::string& cls, double x, double y, const std::string& content)
{
    return "<text class=\"" + cls + "\" x=\"" + px(x) + "\" y=\"" + px(y) + "\">" + content + "</text>";
}

std::string legendEntry(double x, const std::string& cls, const std::string& name)
{
    return line("legend " + cls, x, 12.0, x + 26.0, 12.0) + text("legend", x + 31.0, 16.5, name);
}

}  // namespace

Scale niceScale(double highest, int ticks)
{
    if (!(highest > 0.0) || !std::isfinite(highest)) return {1.0, 1.0 / ticks};
    const double rough = highest / ticks;
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    double step = 10.0 * magnitude;
    for (const double factor : {1.0, 2.0, 2.5, 5.0}) {
        if (rough <= factor * magnitude * (1.0 + 1e-9)) {
            step = factor * magnitude;
            break;
        }
    }
    return {std::ceil(highest / step - 1e-9) * step, step};
}

std::string svg(const std::vector<Point>& points, double expectedMBps, std::uint32_t seconds, const std::string& label)
{
    double highest = expectedMBps;
    std::uint32_t lastSecond = seconds;
    for (const Point& p : points) {
        highest = std::max({highest, p.currentMBps, p.averageMBps});
        lastSecond = std::max(lastSecond, p.second);
    }
    // Headroom above the highest value, so that no line runs along the top edge.
    const Scale y = niceScale(highest * 1.05, 5);
    // The time axis ends with the phase; its ticks fall on whole seconds and minutes.
    const double xMaximum = std::max<std::uint32_t>(lastSecond, 1);
    double xStep = 3600.0;
    for (const double step : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0}) {
        if (xMaximum / step <= 8.0) {
            xStep = step;
            break;
        }
    }
    const Scale x{xMaximum, xStep};
    const auto xAt = [&](double second) { return kLeft + second / x.maximum * kPlotWidth; };
    const auto yAt = [&](double mbps) { return kTop + kPlotHeight - mbps / y.maximum * kPlotHeight; };

    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" viewBox=\"0 0 " + px(kWidth) + " " +
                      px(kHeight) + "\" role=\"img\" aria-label=\"" + rkReportMarkup::escaped(label) + "\">";
    out += "<rect class=\"plot\" x=\"" + px(kLeft) + "\" y=\"" + px(kTop) + "\" width=\"" + px(kPlotWidth) +
           "\" height=\"" + px(kPlotHeight) + "\"/>";

    const int yDecimals = decimalsFor(y.step);
    for (double v = 0.0; v <= y.maximum + y.step / 2; v += y.step) {
        out += line("grid", kLeft, yAt(v), kLeft + kPlotWidth, yAt(v));
        out += text("tick y", kLeft - 6.0, yAt(v) + 4.0, fixed(v, yDecimals));
    }
    for (double s = 0.0; s <= x.maximum; s += x.step) {
        out += line("grid", xAt(s), kTop, xAt(s), kTop + kPlotHeight);
        out += text("tick x", xAt(s), kTop + kPlotHeight + 16.0, fixed(s, 0));
    }
    out += line("axis x", kLeft, kTop + kPlotHeight, kLeft + kPlotWidth, kTop + kPlotHeight);
    out += line("axis y", kLeft, kTop, kLeft, kTop + kPlotHeight);
    out += text("title x", kLeft + kPlotWidth / 2, kHeight - 5.0, "Seconds of the timed phase");
    out += "<text class=\"title y\" transform=\"translate(13 " + px(kTop + kPlotHeight / 2) +
           ") rotate(-90)\">MB/s</text>";

    out += legendEntry(kLeft, "current", "Per second");
    out += legendEntry(kLeft + 130.0, "average", "Running average");
    out += legendEntry(kLeft + 300.0, "expected", "Need (cameras + 10 %)");

    // The data in its own units: seconds to the right, MB/s upwards.
    out += "<g class=\"data\" transform=\"translate(" + px(kLeft) + " " + px(kTop + kPlotHeight) + ") scale(" +
           fixed(kPlotWidth / x.maximum, 6) + " " + fixed(-kPlotHeight / y.maximum, 6) + ")\">";
    out += "<line class=\"expected\" x1=\"0\" y1=\"" + fixed(expectedMBps, 3) + "\" x2=\"" + fixed(x.maximum, 0) +
           "\" y2=\"" + fixed(expectedMBps, 3) + "\"/>";
    if (!points.empty()) {
        std::string current, average;
        for (const Point& p : points) {
            const std::string second = std::to_string(p.second);
            current += (current.empty() ? "" : " ") + second + "," + fixed(p.currentMBps, 3);
            average += (average.empty() ? "" : " ") + second + "," + fixed(p.averageMBps, 3);
        }
        out += "<polyline class=\"current\" points=\"" + current + "\"/>";
        out += "<polyline class=\"average\" points=\"" + average + "\"/>";
    }
    out += "</g>";
    // The need is named on its own line too, not by its colour and dashes alone: above the line
    // at its right end, or below it where the line runs along the top.
    const double expectedY = yAt(expectedMBps);
    out +=
        text("expected-label", kLeft + kPlotWidth - 4.0, expectedY - 14.0 < kTop ? expectedY + 14.0 : expectedY - 5.0,
             "need " + fixed(expectedMBps, 3) + " MB/s");
    // A line needs two points: a single second shows as dots.
    if (points.size() == 1) {
        for (const double v : {points[0].currentMBps, points[0].averageMBps})
            out += "<circle class=\"dot\" cx=\"" + px(xAt(points[0].second)) + "\" cy=\"" + px(yAt(v)) + "\" r=\"3\"/>";
    }
    if (points.empty())
        out +=
            text("empty", kLeft + kPlotWidth / 2, kTop + kPlotHeight / 2, "No second of this direction was measured.");
    out += "</svg>";
    return out;
}

}  // namespace rkReportChart
