// SPDX-License-Identifier: GPL-3.0-or-later
// The worker pool and the band pipeline: every part and band exactly once,
// the host's calls on the calling thread and in order, memory bounded by
// three bands, and the bytes of the single-pixel transform whatever the
// thread count. Run under ThreadSanitizer too (tests/sanitize).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "color/adjustment.h"
#include "color/band_pipeline.h"
#include "color/parallel.h"
#include "color/transform.h"

namespace {

// Checks that splitting work over threads changes neither the bytes nor the number of times a
// piece is done. The pixel tests make repeatable input from a fixed seed, work out the expected
// bytes without the pool, then run the threaded path and compare whole buffers. The band tests
// play the host themselves: their read and write callbacks copy between buffers in memory, and one
// test also records the thread, order and addresses of the calls. The pool's own tests count runs
// per part and try values of the thread variable.
std::vector<uint8_t> random_bytes(size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  std::vector<uint8_t> bytes(count);
  // Keeps the low 8 bits of each draw. The C++ standard fixes the generator's sequence, so a seed
  // gives the same bytes on every machine.
  for (auto& b : bytes) b = static_cast<uint8_t>(generator());
  // Flat runs: the kernels remember the last colour and flat blocks.
  for (size_t i = 0; i + 600 < count; i += 5000) std::fill_n(&bytes[i], 600, bytes[i]);
  return bytes;
}

// The output starts as a copy of the source, so a byte that transform_pixel leaves alone keeps its
// value. The size must be a multiple of bpp, or the last step would run past the end.
std::vector<uint8_t> reference(const std::vector<uint8_t>& src, int bpp, const TemperatureVals& s) {
  std::vector<uint8_t> out = src;
  const ChromaShift shift = make_chroma_shift(s.angle);
  for (size_t i = 0; i < src.size(); i += size_t(bpp))
    transform_pixel(&src[i], &out[i], shift, s.temperature, s.exposure);
  return out;
}

TEST(WorkerPool, RunsEveryPartOnceForAnyThreadAndPartCount) {
  // The last count lies above the limit, to show that the pool caps it at MAX_THREADS.
  for (unsigned threads : {1u, 2u, 3u, 8u, MAX_THREADS + 5}) {
    WorkerPool pool(threads);
    EXPECT_EQ(pool.threads(), std::min(threads, MAX_THREADS));
    for (size_t parts : {size_t(0), size_t(1), size_t(2), size_t(7), size_t(1000)}) {
      std::vector<std::atomic<int>> runs(parts);
      for (auto& r : runs) r = 0;
      // Parts may run at the same time, so the counters are atomic. They are read straight after
      // the call and die with this iteration, so run() must not return before the last part is
      // done.
      pool.run(parts, [&](size_t part) { runs[part]++; });
      for (size_t p = 0; p < parts; ++p) ASSERT_EQ(runs[p].load(), 1) << threads << "/" << parts;
    }
  }
}

TEST(WorkerPool, ThreadCountFollowsTheEnvironment) {
  struct Case {
    const char* value;
    unsigned expected;  // 0: the default
  };
  const char* saved = std::getenv("QUORVANT_THREADS");
  // Copied because the later setenv and unsetenv calls may invalidate the pointer from getenv;
  // afterwards saved is only tested for null.
  const std::string kept = saved ? saved : "";
  unsetenv("QUORVANT_THREADS");
  const unsigned automatic = default_thread_count();
  EXPECT_GE(automatic, 1u);
  EXPECT_LE(automatic, MAX_DEFAULT_THREADS);
  // A number above the limit is cut to MAX_THREADS; zero, a negative number, a word, trailing
  // characters and an empty value all fall back to the automatic count.
  for (const Case& c : {Case{"1", 1}, Case{"2", 2}, Case{"13", 13}, Case{"100000", MAX_THREADS},
                        Case{"0", 0}, Case{"-3", 0}, Case{"four", 0}, Case{"4x", 0}, Case{"", 0}}) {
    setenv("QUORVANT_THREADS", c.value, 1);
    EXPECT_EQ(default_thread_count(), c.expected ? c.expected : automatic) << '"' << c.value << '"';
  }
  // Puts back the caller's state, keeping a variable that was set but empty apart from one that
  // was not set.
  if (saved)
    setenv("QUORVANT_THREADS", kept.c_str(), 1);
  else
    unsetenv("QUORVANT_THREADS");
}

struct Layout {
  size_t bands;
  size_t rows_first, rows;  // pixels of the first band and of the others
};

// A host: an image in memory, bands of uneven sizes, and a record of which
// thread made each call and which buffers it saw.
TEST(BandPipeline, MatchesTheTransformAndKeepsTheHostOnItsThread) {
  const TemperatureVals settings[] = {{0.04, 30, 0}, {0.0, 30, 0}, {-0.58, 64, 7}, {0.37, 30, -5}};
  const Layout layouts[] = {
      {0, 0, 0}, {1, 5, 5}, {2, 70000, 100000}, {3, 1, 9000}, {9, 33333, 41000}};
  for (const TemperatureVals& s : settings) {
    const PreparedPtr prepared = prepare_settings(s);
    for (int bpp : {3, 4})
      for (const Layout& layout : layouts) {
        // Layout {3, 1, 9000} gives 1 + 2 * 9000 = 18001 pixels. The test for no bands also keeps
        // bands - 1 from wrapping round, as size_t has no negative values.
        const size_t total =
            layout.bands == 0 ? 0 : layout.rows_first + (layout.bands - 1) * layout.rows;
        const std::vector<uint8_t> image = random_bytes(total * size_t(bpp), unsigned(total + bpp));
        const std::vector<uint8_t> expected = reference(image, bpp, s);
        // Offset of a band in pixels, not bytes: band 2 of {3, 1, 9000} starts at 1 + 9000 = 9001.
        const auto first_pixel = [&](size_t band) {
          return band == 0 ? 0 : layout.rows_first + (band - 1) * layout.rows;
        };
        const auto pixels_of = [&](size_t band) {
          return band == 0 ? layout.rows_first : layout.rows;
        };
        for (unsigned threads : {1u, 2u, 5u}) {
          WorkerPool pool(threads);
          std::vector<uint8_t> out(image.size(), 0);
          const std::thread::id host = std::this_thread::get_id();
          // These records have no lock: they rely on the very rule under test, that both callbacks
          // run on the calling thread.
          std::vector<size_t> reads, writes;
          std::set<const uint8_t*> buffers;
          bool off_thread = false;
          BandTransfer transfer;
          transfer.read = [&](size_t band, uint8_t* pixels) {
            off_thread |= std::this_thread::get_id() != host;
            reads.push_back(band);
            // A set keeps each address once, so its size is the number of different buffers handed
            // to read.
            buffers.insert(pixels);
            std::copy_n(&image[first_pixel(band) * bpp], pixels_of(band) * bpp, pixels);
            // The pixel count of this band, which write must be given back as its count.
            return pixels_of(band);
          };
          transfer.write = [&](size_t band, const uint8_t* pixels, size_t count) {
            off_thread |= std::this_thread::get_id() != host;
            writes.push_back(band);
            EXPECT_EQ(count, pixels_of(band));
            std::copy_n(pixels, count * bpp, &out[first_pixel(band) * bpp]);
          };
          // The capacity must hold the largest band, whichever it is: 100000 pixels for {2, 70000,
          // 100000}, 5 for {1, 5, 5}.
          adjust_bands(*prepared, bpp, layout.bands, std::max(layout.rows_first, layout.rows),
                       transfer, pool);
          std::vector<size_t> in_order(layout.bands);
          for (size_t b = 0; b < layout.bands; ++b) in_order[b] = b;
          EXPECT_FALSE(off_thread);
          EXPECT_EQ(reads, in_order);
          EXPECT_EQ(writes, in_order);
          EXPECT_LE(buffers.size(), 3u);
          EXPECT_TRUE(out == expected) << "t=" << s.temperature << " bpp " << bpp << " bands "
                                       << layout.bands << " threads " << threads;
        }
      }
  }
}

// What a GEGL operation does: the engine called from many threads of the
// host's own at once, on one prepared settings, no pool.
TEST(Engine, ManyThreadsMayShareOnePreparedSettings) {
  const TemperatureVals s = {0.04, 60, 0};
  const auto prepared = prepare_settings(s);
  const std::vector<uint8_t> image = random_bytes(3 * 200000, 3);
  const std::vector<uint8_t> expected = reference(image, 3, s);
  std::vector<uint8_t> out(image.size());
  std::vector<std::thread> threads;
  // 25000 pixels for each of the 8 threads, with no remainder, so the slices cover the image
  // without overlapping.
  const size_t slice = 200000 / 8;
  for (size_t t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      // Slice 2 starts at byte 2 * 25000 * 3 = 150000. t is captured by value because the loop
      // goes on changing it while the threads run.
      process_prepared(*prepared, &image[t * slice * 3], &out[t * slice * 3], slice, 3);
    });
  for (auto& thread : threads) thread.join();
  EXPECT_TRUE(out == expected);
}

TEST(BandPipeline, OneBufferSplitOverThePoolInPlace) {
  const TemperatureVals s = {-0.2, 40, 2};
  const auto prepared = prepare_settings(s);
  for (size_t pixels : {size_t(0), size_t(1), size_t(8191), size_t(240000)}) {
    std::vector<uint8_t> image = random_bytes(pixels * 4, 9);
    // Worked out before the adjustment, which overwrites its own source.
    const std::vector<uint8_t> expected = reference(image, 4, s);
    WorkerPool pool(4);
    adjust_in_parallel(*prepared, image.data(), image.data(), pixels, 4, pool);
    EXPECT_TRUE(image == expected) << pixels;
  }
}

// Float and 16-bit pixels through the bands and over the pool: the bytes of
// one call over the whole buffer, whatever the thread count.
TEST(BandPipeline, EveryLayoutGivesTheBytesOfOneCall) {
  const TemperatureVals settings = {0.4, 35, 6};
  // Sized for the widest layout, four floats of 4 bytes; dividing by 16 below gives 70001 pixels
  // for every layout.
  const std::vector<uint8_t> bytes = random_bytes(size_t(70001) * 16, 9);
  for (const PixelLayout layout : {PixelLayout{SampleType::Float, 4, PreciseRange::Open},
                                   PixelLayout{SampleType::Float, 3, PreciseRange::Clamped},
                                   PixelLayout{SampleType::U16, 4, PreciseRange::Clamped}}) {
    const Adjustment adjustment = prepare_adjustment(settings, layout);
    const size_t stride = layout.bytes_per_pixel(), pixels = bytes.size() / 16;
    // Floats from 0 to 2, so that the open layout has values above 1.
    std::vector<uint8_t> source(pixels * stride);
    // One random byte makes one float, so 255 becomes 255 / 127.5 = 2.0. For 16-bit samples the
    // condition fails at once and the loop does nothing.
    for (size_t i = 0; i < pixels * stride / 4 && layout.samples == SampleType::Float; ++i) {
      const float value = float(bytes[i]) / 127.5f;
      std::memcpy(&source[i * 4], &value, 4);
    }
    if (layout.samples == SampleType::U16)
      std::copy_n(bytes.begin(), source.size(), source.begin());
    std::vector<uint8_t> expected(source.size());
    // Source and destination are separate here, so the in-place runs below are also held against a
    // run that never overwrites its input.
    apply_adjustment(adjustment, source.data(), expected.data(), pixels);
    for (unsigned threads : {1u, 3u, 8u}) {
      WorkerPool pool(threads);
      std::vector<uint8_t> in_place = source;
      adjust_in_parallel(adjustment, in_place.data(), in_place.data(), pixels, pool);
      EXPECT_EQ(in_place, expected) << threads;
      // Rounded up: 70001 pixels make 8 bands, seven of 9000 and a last one of 7001.
      const size_t band_pixels = 9000, bands = (pixels + band_pixels - 1) / band_pixels;
      std::vector<uint8_t> written(source.size());
      BandTransfer transfer;
      transfer.read = [&](size_t band, uint8_t* into) {
        // The minimum shortens the last band, so that the copy stays inside source.
        const size_t first = band * band_pixels, count = std::min(band_pixels, pixels - first);
        std::memcpy(into, &source[first * stride], count * stride);
        return count;
      };
      transfer.write = [&](size_t band, const uint8_t* from, size_t count) {
        // The place comes from the band number, so a band written under the wrong number would
        // show in the comparison.
        std::memcpy(&written[band * band_pixels * stride], from, count * stride);
      };
      adjust_bands(adjustment, bands, band_pixels, transfer, pool);
      EXPECT_EQ(written, expected) << threads;
    }
  }
}

}  // namespace
