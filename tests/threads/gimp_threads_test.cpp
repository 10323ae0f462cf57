// SPDX-License-Identifier: GPL-3.0-or-later
// One layer rendered by the plug-in inside GIMP 2.10 with 1, 2 and the most
// threads the pool allows (QUORVANT_THREADS, which GIMP passes on to its
// plug-ins): the same bytes each time, and the bytes the pure transform
// gives. The layers are wider and taller than several tiles and not
// multiples of them, with a selection whose bounds cut through tiles, so
// bands, parts and partly covered tiles all vary with the thread count.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "color/parallel.h"
#include "color/transform.h"
#include "core/settings.h"
#include "gimp_session.h"

namespace {

constexpr int WIDTH = 611;
constexpr int HEIGHT = 283;
constexpr TemperatureVals SETTINGS = {0.04, 30, 3};  // a knife edge: the certified path
constexpr TemperatureVals TABLE_SETTINGS = {-0.58, 64, 0};

std::string render_script() {
  std::string s;
  const auto layer_case = [&](const std::string& name, bool alpha, bool select,
                              const TemperatureVals& v) {
    s += "(let* ((image (car (gimp-image-new " + std::to_string(WIDTH) + " " +
         std::to_string(HEIGHT) +
         " RGB)))\n"
         "       (layer (car (gimp-layer-new image " +
         std::to_string(WIDTH) + " " + std::to_string(HEIGHT) +
         " RGB-IMAGE \"l\" 100 LAYER-MODE-NORMAL)))\n"
         "       (before (string-append qt-dir \"/" +
         name +
         "-before.raw\"))\n"
         "       (after (string-append qt-dir \"/" +
         name +
         "-after.raw\")))\n"
         "  (gimp-image-insert-layer image layer 0 0)\n"
         "  (plug-in-plasma RUN-NONINTERACTIVE image layer 5 3.0)\n";
    if (alpha)
      s += "  (gimp-layer-add-alpha layer)\n"
           "  (gimp-image-select-ellipse image CHANNEL-OP-REPLACE 40 30 300 200)\n"
           "  (gimp-drawable-edit-clear layer)\n"
           "  (gimp-selection-none image)\n";
    s += "  (file-raw-save RUN-NONINTERACTIVE image layer before before)\n";
    if (select) s += "  (gimp-image-select-rectangle image CHANNEL-OP-REPLACE 70 33 450 201)\n";
    s += "  (quorvant-temperature RUN-NONINTERACTIVE image layer " + std::to_string(v.temperature) +
         " " + std::to_string(v.angle) + " " + std::to_string(v.exposure) +
         ")\n"
         "  (file-raw-save RUN-NONINTERACTIVE image layer after after)\n"
         "  (gimp-image-delete image))\n";
  };
  layer_case("rgb", false, false, SETTINGS);
  layer_case("rgba", true, false, SETTINGS);
  layer_case("selection", false, true, TABLE_SETTINGS);
  return s;
}

struct Rendered {
  std::string before, after;
};

// Renders every case in one GIMP session with the given thread count.
std::vector<Rendered> render_with(unsigned threads) {
  setenv("QUORVANT_THREADS", std::to_string(threads).c_str(), 1);
  const std::string dir = make_temp_dir("quorvant-threads");
  const GimpBatchResult result = run_gimp_batch(render_script(), dir);
  unsetenv("QUORVANT_THREADS");
  EXPECT_TRUE(result.finished) << result.errors;
  std::vector<Rendered> out;
  for (const char* name : {"rgb", "rgba", "selection"})
    out.push_back(
        {read_file(dir + "/" + name + "-before.raw"), read_file(dir + "/" + name + "-after.raw")});
  return out;
}

// The pure transform over the rectangle, alpha kept.
std::string expected(const std::string& before, int bpp, const TemperatureVals& v, int x, int y,
                     int w, int h) {
  std::string out = before;
  const ChromaShift shift = make_chroma_shift(v.angle);
  for (int row = y; row < y + h; ++row)
    for (int column = x; column < x + w; ++column) {
      auto* pixel = reinterpret_cast<uint8_t*>(&out[(size_t(row) * WIDTH + column) * bpp]);
      transform_pixel(pixel, pixel, shift, v.temperature, v.exposure);
    }
  return out;
}

TEST(GimpThreads, OneTwoAndMostThreadsRenderTheSameBytes) {
  const std::vector<Rendered> one = render_with(1);
  const std::vector<Rendered> two = render_with(2);
  const std::vector<Rendered> most = render_with(MAX_THREADS);
  ASSERT_EQ(one.size(), 3u);
  const int bpp[] = {3, 4, 3};
  for (size_t i = 0; i < one.size(); ++i) {
    ASSERT_EQ(one[i].before.size(), size_t(WIDTH) * HEIGHT * bpp[i]) << "case " << i;
    // The plasma is seeded: every session starts from the same layer.
    EXPECT_EQ(one[i].before, two[i].before);
    EXPECT_EQ(one[i].before, most[i].before);
    EXPECT_TRUE(one[i].after == two[i].after) << "1 and 2 threads differ, case " << i;
    EXPECT_TRUE(one[i].after == most[i].after)
        << "1 and " << MAX_THREADS << " threads differ, case " << i;
  }
  EXPECT_TRUE(one[0].after == expected(one[0].before, 3, SETTINGS, 0, 0, WIDTH, HEIGHT));
  EXPECT_TRUE(one[1].after == expected(one[1].before, 4, SETTINGS, 0, 0, WIDTH, HEIGHT));
  EXPECT_TRUE(one[2].after == expected(one[2].before, 3, TABLE_SETTINGS, 70, 33, 450, 201));
}

}  // namespace
