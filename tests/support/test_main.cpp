// SPDX-License-Identifier: GPL-3.0-or-later
// Every test program's main: GoogleTest's, in a home of the program's own.
#include <gtest/gtest.h>

#include "private_home.h"

int main(int argc, char** argv) {
  use_private_home();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
