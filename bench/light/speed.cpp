// SPDX-License-Identifier: GPL-3.0-or-later
#include "speed.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "color/engine/engine.h"
#include "color/neutral.h"
#include "photos.h"

namespace {

// The median of `rounds` timings of `work`, in milliseconds.
template <typename Work>
double median_ms(int rounds, Work work) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(times.begin(), times.end());
  // With an odd number of rounds this is the true middle: index 10 of 21, or 2 of 5. At least one
  // round is needed, since an empty list has no element to return.
  return times[times.size() / 2];
}

}  // namespace

void print_speed() {
  // 6000 x 4000: a photo tiled over it where one is here (its colours are
  // what the estimate's refinements see), random bytes otherwise.
  const int width = 6000, height = 4000;
  std::vector<uint8_t> image(size_t(width) * height * 3);
  // The first listed photo stands for all; if it cannot be loaded, rgb is empty and the random
  // bytes below take over.
  const Photo photo = load_photo(photo_entries().front().path);
  if (!photo.rgb.empty()) {
    // The remainders repeat the photo in both directions: with one 1500 pixels wide, column 1600
    // takes column 100.
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c)
          image[(size_t(y) * width + x) * 3 + c] =
              photo.rgb[(size_t(y % photo.height) * photo.width + x % photo.width) * 3 + c];
  } else {
    // The fixed seed gives the same bytes on each run, so timings can be compared.
    std::mt19937 generator(2);
    for (auto& byte : image) byte = uint8_t(generator());
  }
  // Filled by the timed lambda through its reference capture; the last round's value is what
  // judge_estimate is timed on, so the estimate has to be timed first.
  CastEstimate estimate;
  const double estimating =
      median_ms(21, [&] { estimate = estimate_cast(image.data(), width, height, 3); });
  AutoVerdict verdict = AutoVerdict::Accepted;
  const double judging = median_ms(21, [&] { verdict = judge_estimate(estimate); });
  std::vector<uint8_t> out(image.size());
  // Prepared once outside the timing, so the adjustment's figure covers the pixels alone.
  const PreparedPtr prepared = prepare_settings({0.37, 30, 0});
  const double adjusting = median_ms(
      5, [&] { process_prepared(*prepared, image.data(), out.data(), image.size() / 3, 3); });
  std::printf("== Speed on 6000 x 4000 (%s), one thread, median\n",
              photo.rgb.empty() ? "random bytes" : "a photo tiled");
  std::printf("estimate_cast  %8.2f ms  (%.3f of one adjustment)\n", estimating,
              estimating / adjusting);
  std::printf("judge_estimate %8.3f ms  (%.4f of one adjustment; verdict %d)\n", judging,
              judging / adjusting, static_cast<int>(verdict));
  std::printf("one adjustment %8.2f ms\n", adjusting);
}
