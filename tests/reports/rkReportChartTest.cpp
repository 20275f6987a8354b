/*
 * Pins down the SVG rate chart from two sides: niceScale() as bare numbers, and svg() as markup
 * that is wrapped in an XHTML page, parsed and then queried by XPath. Both tests walk a table of
 * cases. The queries come after the assertion that the page parsed, since they mean nothing on a
 * broken one.
 */
#include "reports/rkReportChart.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/rkHtmlPage.h"

TEST(rkReportChart, TheRateAxisEndsOnARoundStepAboveTheHighestValue)
{
    struct Case {
        double highest;
        double maximum;
        double step;
    };
    // Steps here are 1, 2 or 2.5 times a power of ten. For 12.0 the step is 2.5 and five of them
    // end at 12.5; 1000.0 already lies on a step, so the axis stops there; zero still gets an
    // axis, up to 1.
    const Case cases[] = {
        {0.0042, 0.005, 0.001},  {4.4, 5.0, 1.0},         {9.9, 10.0, 2.0},  {12.0, 12.5, 2.5},
        {1000.0, 1000.0, 200.0}, {1016.9, 1250.0, 250.0}, {3.2e6, 4e6, 1e6}, {0.0, 1.0, 0.2},
    };
    for (const Case& c : cases) {
        const rkReportChart::Scale scale = rkReportChart::niceScale(c.highest, 5);
        EXPECT_NEAR(scale.maximum, c.maximum, c.maximum * 1e-9) << c.highest;
        EXPECT_NEAR(scale.step, c.step, c.step * 1e-9) << c.highest;
        EXPECT_GE(scale.maximum, c.highest) << "every value lies inside the chart";
    }
}

// The chart alone, inside a page of its own, as a strict reader takes it.
TEST(rkReportChart, AChartOfNoneOneOrManySecondsIsWellFormed)
{
    struct Case {
        std::vector<rkReportChart::Point> points;
        std::size_t lines;
        std::size_t dots;
        std::size_t notes;
    };
    // A lone point gives a line no length to draw, so that chart carries a dot for each of its two
    // lines as well; no points leave a note in their place.
    const Case cases[] = {
        {{}, 0, 0, 1},
        {{{1, 2.0, 2.0}}, 2, 2, 0},
        {{{1, 0.0, 900.0}, {2, 1200.0, 1000.0}, {3, 1100.5, 1033.25}}, 2, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string svg = rkReportChart::svg(c.points, 4.4, 60, "Write rate of <a & b>");
        const rkHtmlPage page("<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>" + svg + "</body></html>");
        ASSERT_TRUE(page.wellFormed()) << page.error() << "\n" << svg;
        EXPECT_EQ(page.nodes("//s:polyline").size(), c.lines) << c.points.size();
        EXPECT_EQ(page.nodes("//s:circle").size(), c.dots) << c.points.size();
        EXPECT_EQ(page.nodes("//s:text[@class='empty']").size(), c.notes) << c.points.size();
        EXPECT_EQ(page.text("//s:svg/@aria-label"), "Write rate of <a & b>");
        EXPECT_EQ(page.text("//s:g[@class='data']/s:line[@class='expected']/@y1"), "4.400");
        // The expected-rate line is named where it runs, not by its colour and dashes alone.
        EXPECT_EQ(page.text("//s:text[@class='expected-label']"), "need 4.400 MB/s");
        // Ticks label the time axis from 0 to the end of the phase.
        const auto ticks = page.texts("//s:text[@class='tick x']");
        ASSERT_FALSE(ticks.empty());
        EXPECT_EQ(ticks.front(), "0");
        EXPECT_EQ(ticks.back(), "60");
    }
}
