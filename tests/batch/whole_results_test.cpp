// SPDX-License-Identifier: GPL-3.0-or-later
// A result is claimed only once it is whole. A write into the partial
// result is made to fail once with ENOSPC (a disk that fills for a moment),
// at each of the first writes in turn, by a library preloaded into the
// command: every run then either fails that file and leaves nothing, the
// input untouched under --in-place, or claims a result that decodes to the
// same pixels as a run without failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch_support.h"

namespace {

const std::string BATCH = QUORVANT_BATCH_PATH;

// The Nth write into a file in `folder` fails.
std::vector<std::string> failing_write(int nth, const std::string& folder) {
  return {"QUORVANT_GIMP_CONSOLE=/nonexistent", "LD_PRELOAD=" QUORVANT_FAIL_WRITES_LIBRARY,
          "QUORVANT_FAIL_WRITE=" + std::to_string(nth), "QUORVANT_FAIL_WRITE_PATH=" + folder + "/",
          // A sanitized build's runtime is then not the first library.
          "ASAN_OPTIONS=verify_asan_link_order=0 detect_leaks=0"};
}

// The pixels of a file, or none when it does not decode.
Pixels decoded(const std::string& path) {
  try {
    return vips_decode(path);
  } catch (const std::exception&) {
    return {};
  }
}

class WholeResults : public ::testing::Test {
 protected:
  void SetUp() override { dir = make_temp_dir("quorvant-whole-test"); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir;
};

TEST_F(WholeResults, AFailedWriteNeverLeavesAResultThatIsNotWhole) {
  const struct {
    const char* name;
    std::string options;
  } cases[] = {
      {"strips.tif", "[compression=lzw]"},
      {"tiles.tif", "[tile,tile-width=64,tile-height=64]"},
      {"plain.tif", "[compression=none]"},
      {"photo.png", ""},
      {"photo.jpg", "[Q=95]"},
      {"photo.webp", "[lossless]"},
      {"photo.gif", ""},
  };
  const std::string clean = dir + "/clean";
  for (const auto& c : cases) {
    const std::string input = dir + "/" + c.name;
    vips_write(picture(256, 192, 3, 7), input, c.options);
    const CommandRun first = run_command({BATCH, "-t", "0.3", "-o", clean, input}, NO_GIMP, dir);
    ASSERT_EQ(first.exit_status, 0) << first.output;
    const Pixels expected = vips_decode(clean + "/" + c.name);
    int failed = 0;
    for (int nth = 1; nth <= 8; ++nth) {
      const std::string out = dir + "/out-" + std::to_string(nth);
      const CommandRun run =
          run_command({BATCH, "-t", "0.3", "-o", out, input}, failing_write(nth, out), dir);
      const std::string result = out + "/" + c.name;
      const std::string what = std::string(c.name) + ", write " + std::to_string(nth) + ": ";
      if (run.exit_status == 0) {
        EXPECT_EQ(decoded(result).bytes, expected.bytes)
            << what << "a result was claimed that is not whole: " << run.output;
      } else {
        ++failed;
        EXPECT_EQ(run.exit_status, 1) << what << run.output << run.errors;
        EXPECT_TRUE(contains(run.output, "FAILED: ")) << what << run.output;
        EXPECT_FALSE(exists(result)) << what << run.output;
      }
      expect_no_partials(out);
      std::filesystem::remove_all(out);
    }
    EXPECT_GT(failed, 0) << c.name << ": no write was made to fail";
  }
}

TEST_F(WholeResults, AFailedWriteInPlaceLeavesTheInputAsItWas) {
  const std::string input = dir + "/photo.tif";
  vips_write(picture(256, 192, 3, 8), input, "[compression=lzw]");
  const std::string before = slurp(input);
  int failed = 0;
  for (int nth = 1; nth <= 6; ++nth) {
    write_bytes(input, before);
    const CommandRun run =
        run_command({BATCH, "-t", "0.3", "--in-place", input}, failing_write(nth, dir), dir);
    if (run.exit_status == 0) {
      EXPECT_EQ(decoded(input).width, 256)
          << "write " << nth
          << ": the input was replaced by a result that is not whole: " << run.output;
    } else {
      ++failed;
      EXPECT_EQ(slurp(input), before) << "write " << nth << ": " << run.output;
    }
    expect_no_partials(dir);
  }
  EXPECT_GT(failed, 0) << "no write was made to fail";
}

}  // namespace
