// SPDX-License-Identifier: GPL-3.0-or-later
// The picker's sample size: the radius the sampling code gets (0, the one
// pixel, while "Sample average" is off) and which stored blocks the GIMP
// 2.10 dialog takes back.
#include "shell/sample_size.h"

#include <gtest/gtest.h>

namespace {

struct SizeCase {
  SampleSize size;
  bool in_range;
  int radius;  // what the picker would sample
};

const SizeCase SIZE_CASES[] = {
    {{1, 3}, true, 3},
    {{0, 3}, true, 0},
    {{1, SAMPLE_RADIUS_MIN}, true, SAMPLE_RADIUS_MIN},
    {{1, RADIUS_MAX}, true, RADIUS_MAX},
    {{0, RADIUS_MAX}, true, 0},
    {{1, 0}, false, 0},
    {{1, RADIUS_MAX + 1}, false, RADIUS_MAX + 1},
    {{2, 3}, false, 3},
    {{-1, 3}, false, 3},
};

TEST(SampleSize, RadiusAndRange) {
  for (const SizeCase& c : SIZE_CASES) {
    SCOPED_TRACE(testing::Message()
                 << "average " << c.size.average << ", radius " << c.size.radius);
    EXPECT_EQ(sample_size_in_range(c.size), c.in_range);
    EXPECT_EQ(sampled_radius(c.size), c.radius);
  }
}

// The dialog starts where the picker always was: a 7 x 7 square, within
// what the finder procedure accepts.
TEST(SampleSize, DefaultIsTheSevenBySevenSquare) {
  EXPECT_TRUE(sample_size_in_range(DEFAULT_SAMPLE_SIZE));
  EXPECT_EQ(2 * sampled_radius(DEFAULT_SAMPLE_SIZE) + 1, 7);
  EXPECT_EQ(sizeof(SampleSize), 8u);
}

}  // namespace
