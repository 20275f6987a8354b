/*
 * Checks that rkFormat follows printf: a precision pads with zeros, leaves longer numbers whole
 * and does not count the sign.
 */
#include "common/rkUtilsFormat.h"

#include <gtest/gtest.h>

TEST(rkFormat, KeepsPrintfPaddingAndSigns)
{
    EXPECT_EQ(rkFormat("%.3d", 59), "059");
    EXPECT_EQ(rkFormat("%.3d", 3599), "3599");
    EXPECT_EQ(rkFormat("%.3d", -1), "-001");
    EXPECT_EQ(rkFormat("%.3f MB/s", 17.6), "17.600 MB/s");
    EXPECT_EQ(rkFormat("%s", std::string(1000, 'x').c_str()).size(), 1000u) << "long texts are not cut";
}
