// SPDX-License-Identifier: GPL-3.0-or-later
// quorvant:temperature in this process, through GEGL's own API, against the
// reference transform: every colour at a few settings with one thread and
// with many, the formats GIMP hands it, parts of an image, high bit depth,
// property changes, and the properties against src/core.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "colour_cube.h"
#include "core/controls.h"
#include "core/gimp3_dialog_texts.h"
#include "gegl-paramspecs.h"
#include "gegl/op_names.h"
#include "gegl/op_values.h"
#include "gegl_run.h"
#include "operation/gegl-operation-point-filter.h"

namespace {

// Sanitizer builds check a strided cube to stay quick.
size_t cube_stride() {
  const char* stride = std::getenv("QUORVANT_CUBE_STRIDE");
  return stride ? std::max(1ul, std::strtoul(stride, nullptr, 10)) : 1;
}

int many_threads() { return static_cast<int>(std::max(2u, std::thread::hardware_concurrency())); }

// RGB bytes as RGBA with an alpha that runs through all 256 values.
std::vector<uint8_t> with_alpha(const std::vector<uint8_t>& rgb) {
  std::vector<uint8_t> rgba(rgb.size() / 3 * 4);
  for (size_t i = 0; i < rgb.size() / 3; ++i) {
    std::copy_n(&rgb[i * 3], 3, &rgba[i * 4]);
    rgba[i * 4 + 3] = static_cast<uint8_t>(i * 7);
  }
  return rgba;
}

// Index of the first pixel where two buffers of bpp-byte pixels differ, or -1.
long first_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int bpp) {
  if (a.size() != b.size()) return 0;
  const auto at = std::mismatch(a.begin(), a.end(), b.begin());
  return at.first == a.end() ? -1 : (at.first - a.begin()) / bpp;
}

// The settings a person means by a temperature: its six-decimal text, read
// back the way a script's literal is.
TemperatureVals meant(const OpSettings& s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", s.temperature);
  return TemperatureVals{std::strtod(text, nullptr), s.angle, s.exposure};
}

const Babl* format(const char* name) { return babl_format_with_space(name, nullptr); }

// Width and height of a near-square image of `pixels` pixels (padded).
int side_for(size_t pixels) { return static_cast<int>(std::ceil(std::sqrt(double(pixels)))); }

// A quorvant:temperature node behind a buffer source of RGBA pixels (the
// format the operation takes), prepared, whose class a test calls directly
// as GEGL's threads do.
struct PreparedNode {
  GeglNode* graph = gegl_node_new();
  GeglBuffer* input;
  GeglOperation* op;
  PreparedNode(const OpSettings& s, int width) {
    const GeglRectangle extent{0, 0, width, 1};
    input = gegl_buffer_new(&extent, format("R'G'B'A u8"));
    GeglNode* source =
        gegl_node_new_child(graph, "operation", "gegl:buffer-source", "buffer", input, nullptr);
    GeglNode* node =
        gegl_node_new_child(graph, "operation", "quorvant:temperature", "temperature",
                            s.temperature, "angle", s.angle, "exposure", s.exposure, nullptr);
    gegl_node_link(source, node);
    op = gegl_node_get_gegl_operation(node);
    // As GEGL does, the source first: the operation's formats follow the
    // source's.
    gegl_operation_prepare(gegl_node_get_gegl_operation(source));
    gegl_operation_prepare(op);
  }
  ~PreparedNode() {
    g_object_unref(graph);
    g_object_unref(input);
  }
  PreparedNode(const PreparedNode&) = delete;
  PreparedNode& operator=(const PreparedNode&) = delete;
};

class GeglOp : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gegl_start()) << "quorvant:temperature did not load"; }
  void TearDown() override { set_gegl_threads(1); }
};

// The settings decide which engine path runs: tables, the certified path
// near a knife edge (temperature 0 and tiny shifts), clamping at the ends of
// the ranges, and -0.6 as it comes back from an XCF file (single precision).
const OpSettings kSettings[] = {
    {0.37, 30, 0}, {0.04, 30, 0},  {0.0, 30, 0},   {-0.6, 30, 0},
    {1.0, 89, 50}, {-1.0, 1, -50}, {0.5, 60, -10}, {double(float(-0.6)), 30, 0},
};

TEST_F(GeglOp, EveryColourMatchesTheReferenceWithOneAndManyThreads) {
  const std::vector<uint8_t> rgb = cube_colours(cube_stride());
  const size_t n = rgb.size() / 3;
  const int side = side_for(n);
  std::vector<uint8_t> rgba = with_alpha(rgb);
  rgba.resize(size_t(side) * size_t(side) * 4, 0);  // padding: black, transparent
  const GeglRectangle all{0, 0, side, side};
  for (const OpSettings& s : kSettings) {
    const TemperatureVals vals = meant(s);
    std::vector<uint8_t> padded_rgb(rgba.size() / 4 * 3);
    for (size_t i = 0; i < rgba.size() / 4; ++i) std::copy_n(&rgba[i * 4], 3, &padded_rgb[i * 3]);
    const std::vector<uint8_t> expected_rgb = reference_of(padded_rgb, vals);
    std::vector<uint8_t> expected = rgba;
    for (size_t i = 0; i < rgba.size() / 4; ++i)
      std::copy_n(&expected_rgb[i * 3], 3, &expected[i * 4]);
    for (int threads : {1, many_threads()}) {
      set_gegl_threads(threads);
      const auto got = run_temperature(rgba, format("R'G'B'A u8"), side, side, all, s);
      const long at = first_difference(got, expected, 4);
      EXPECT_EQ(at, -1) << "t=" << s.temperature << " a=" << s.angle << " e=" << s.exposure
                        << " threads=" << threads << " first differing pixel " << at;
    }
  }
}

// RGB without alpha stays three bytes a pixel; a rectangle at odd offsets
// inside a larger image gives exactly that part of the whole result.
TEST_F(GeglOp, RgbAndPartsOfAnImage) {
  const int width = 61, height = 47;
  std::vector<uint8_t> image(size_t(width) * height * 3);
  for (size_t i = 0; i < image.size(); ++i)
    image[i] = static_cast<uint8_t>((i * 2654435761u) >> 11);
  const OpSettings s{-0.23, 45, 7};
  const auto whole = reference_of(image, meant(s));
  set_gegl_threads(many_threads());
  const GeglRectangle parts[] = {{0, 0, width, height},
                                 {3, 5, 17, 9},
                                 {60, 0, 1, height},
                                 {0, height - 1, width, 1},
                                 {10, 10, 0, 0}};
  for (const GeglRectangle& r : parts) {
    std::vector<uint8_t> expected;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x)
        expected.insert(expected.end(), &whole[(size_t(y) * width + x) * 3],
                        &whole[(size_t(y) * width + x) * 3 + 3]);
    const auto got = run_temperature(image, format("R'G'B' u8"), width, height, r, s);
    EXPECT_EQ(first_difference(got, expected, 3), -1)
        << "rectangle " << r.x << "," << r.y << " " << r.width << "x" << r.height;
  }
}

// Sources of other precisions are adjusted at theirs, in the model's
// floating-point form: a 16-bit non-linear image as 16-bit words (clamped,
// within a step of the model, alpha kept), a float one unclamped.
TEST_F(GeglOp, HighBitDepthIsAdjustedAtItsPrecision) {
  const int width = 256, height = 64;
  const size_t pixels = size_t(width) * height;
  std::vector<uint16_t> wide(pixels * 4);
  for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
  std::vector<float> open(pixels * 4);
  for (size_t i = 0; i < open.size(); ++i) open[i] = float(wide[i]) / 65535 * 4 - 1;  // -1 to 3
  const OpSettings s{0.37, 30, 5};
  const TemperatureVals vals{s.temperature, s.angle, s.exposure};
  set_gegl_threads(many_threads());
  const GeglRectangle all{0, 0, width, height};
  std::vector<uint8_t> bytes(wide.size() * 2);
  std::memcpy(bytes.data(), wide.data(), bytes.size());
  const auto got16 = run_temperature(bytes, format("R'G'B'A u16"), width, height, all, s);
  bytes.resize(open.size() * 4);
  std::memcpy(bytes.data(), open.data(), bytes.size());
  const auto got_float = run_temperature(bytes, format("R'G'B'A float"), width, height, all, s);
  ASSERT_EQ(got16.size(), pixels * 8);
  ASSERT_EQ(got_float.size(), pixels * 16);
  double worst16 = 0, worst_float = 0;
  long alpha_changed = 0;
  for (size_t p = 0; p < pixels; ++p) {
    double in16[3], in_float[3];
    for (int c = 0; c < 3; ++c) in16[c] = wide[p * 4 + c] / 65535.0, in_float[c] = open[p * 4 + c];
    long double expected16[3], expected_float[3];
    // The model, written out: luma, the two differences shifted along the
    // angle, the exposure on the luma, red and blue back (clamped for
    // integer samples), green solved from the luma.
    for (int pass = 0; pass < 2; ++pass) {
      const double* in = pass ? in_float : in16;
      long double* out = pass ? expected_float : expected16;
      const long double angle = vals.angle * 3.14159265358979323846264338327950288L / 180;
      long double y = 0.299L * in[0] + 0.587L * in[1] + 0.114L * in[2];
      const long double u = in[2] - y - 50 * 0.37L * std::cos(angle) / 255;
      const long double v = in[0] - y + 50 * 0.37L * std::sin(angle) / 255;
      y += vals.exposure / 255.0L;
      long double r = v + y, b = u + y;
      if (!pass) r = std::clamp(r, 0.0L, 1.0L), b = std::clamp(b, 0.0L, 1.0L);
      long double g = (y - 0.299L * r - 0.114L * b) / 0.587L;
      if (!pass) g = std::clamp(g, 0.0L, 1.0L);
      out[0] = r, out[1] = g, out[2] = b;
    }
    uint16_t out16[4];
    float out_float[4];
    std::memcpy(out16, &got16[p * 8], 8);
    std::memcpy(out_float, &got_float[p * 16], 16);
    for (int c = 0; c < 3; ++c) {
      worst16 = std::max(worst16, double(std::fabs(out16[c] - expected16[c] * 65535)));
      worst_float = std::max(worst_float, double(std::fabs(out_float[c] - expected_float[c]) /
                                                 std::max(1.0L, std::fabs(expected_float[c]))));
    }
    alpha_changed += out16[3] != wide[p * 4 + 3] || out_float[3] != open[p * 4 + 3];
  }
  EXPECT_LE(worst16, 1.0) << "16-bit steps";
  EXPECT_LE(worst_float, 1e-6) << "relative";
  EXPECT_EQ(alpha_changed, 0);
}

// Changing a property between runs of the same node re-prepares; setting it
// back reuses nothing stale. process() reads only what prepare() published,
// so this holds only because GEGL prepares the node again after a change,
// whichever way a host runs it again: a blit of the node (GIMP 2.10's
// projection) or its sink processed again (the gegl command, GIMP 3's
// filters).
TEST_F(GeglOp, PropertyChangesOnOneNode) {
  const std::vector<uint8_t> rgb = cube_colours(997 * cube_stride());
  const int width = static_cast<int>(rgb.size() / 3), height = 1;
  const GeglRectangle all{0, 0, width, height};
  GeglBuffer* input = gegl_buffer_new(&all, format("R'G'B' u8"));
  gegl_buffer_set(input, &all, 0, format("R'G'B' u8"), rgb.data(), GEGL_AUTO_ROWSTRIDE);
  GeglBuffer* output = gegl_buffer_new(&all, format("R'G'B' u8"));
  GeglNode* graph = gegl_node_new();
  GeglNode* source =
      gegl_node_new_child(graph, "operation", "gegl:buffer-source", "buffer", input, nullptr);
  GeglNode* op = gegl_node_new_child(graph, "operation", "quorvant:temperature", nullptr);
  GeglNode* sink =
      gegl_node_new_child(graph, "operation", "gegl:write-buffer", "buffer", output, nullptr);
  gegl_node_link_many(source, op, sink, nullptr);
  const OpSettings steps[] = {{0.0, 30, 0},    {0.37, 30, 0}, {0.37, 60, 0},
                              {0.37, 60, -20}, {0.0, 30, 0},  {double(float(0.04)), 30, 0}};
  for (const bool blit : {true, false}) {
    for (const OpSettings& s : steps) {
      gegl_node_set(op, "temperature", s.temperature, "angle", s.angle, "exposure", s.exposure,
                    nullptr);
      std::vector<uint8_t> got(rgb.size());
      if (blit) {
        gegl_node_blit(op, 1.0, &all, format("R'G'B' u8"), got.data(), GEGL_AUTO_ROWSTRIDE,
                       GEGL_BLIT_DEFAULT);
      } else {
        gegl_node_process(sink);
        gegl_buffer_get(output, &all, 1.0, format("R'G'B' u8"), got.data(), GEGL_AUTO_ROWSTRIDE,
                        GEGL_ABYSS_NONE);
      }
      const auto expected = reference_of(rgb, meant(s));
      EXPECT_EQ(first_difference(got, expected, 3), -1)
          << (blit ? "blit" : "sink") << " t=" << s.temperature << " a=" << s.angle
          << " e=" << s.exposure;
    }
  }
  g_object_unref(graph);
  g_object_unref(output);
  g_object_unref(input);
}

// process() called directly from many threads of our own at once, in place
// and not, on one prepared operation, as GEGL's workers call it. Under
// ThreadSanitizer this is the case that sees every access of the
// operation's shared data (GEGL's own thread pool synchronises through
// atomics the sanitizer cannot see).
TEST_F(GeglOp, ProcessFromManyThreadsAtOnce) {
  const std::vector<uint8_t> rgb = cube_colours(211 * cube_stride());
  const std::vector<uint8_t> rgba = with_alpha(rgb);
  const OpSettings s{-0.45, 20, 3};
  const auto expected_rgb = reference_of(rgb, meant(s));
  std::vector<uint8_t> expected = rgba;
  for (size_t i = 0; i < rgba.size() / 4; ++i)
    std::copy_n(&expected_rgb[i * 3], 3, &expected[i * 4]);

  const PreparedNode prepared(s, int(rgba.size() / 4));
  GeglOperation* op = prepared.op;
  auto* klass = GEGL_OPERATION_POINT_FILTER_GET_CLASS(op);

  const int threads = std::max(4, many_threads());
  std::vector<long> wrong(threads, 0);
  std::vector<std::thread> workers;
  for (int w = 0; w < threads; ++w)
    workers.emplace_back([&, w] {
      for (int round = 0; round < 20; ++round) {
        // Pieces of every length from 1 pixel up, at varying offsets.
        const size_t n = rgba.size() / 4;
        const size_t begin = (size_t(w) * 7919 + size_t(round) * 104729) % n;
        const size_t count = std::min(n - begin, size_t(1) + (size_t(round) * 37 + w) % 3000);
        std::vector<uint8_t> piece(rgba.begin() + begin * 4, rgba.begin() + (begin + count) * 4);
        std::vector<uint8_t> out(piece.size());
        const GeglRectangle roi{int(begin), 0, int(count), 1};
        if (round % 2)
          klass->process(op, piece.data(), piece.data(), glong(count), &roi, 0);
        else
          klass->process(op, piece.data(), out.data(), glong(count), &roi, 0), piece = out;
        wrong[w] += !std::equal(piece.begin(), piece.end(), expected.begin() + begin * 4);
      }
    });
  for (auto& worker : workers) worker.join();
  for (int w = 0; w < threads; ++w) EXPECT_EQ(wrong[w], 0) << "thread " << w;
}

// GEGL takes a node's lock only around prepare(): one long process() call
// may run while another thread prepares the node again, many times over.
// The data the call reads must outlive the call, and the call gives the
// bytes of one setting throughout (which one depends on the publication it
// found when it started). Run again with glibc.malloc.mmap_threshold low, so
// that freed data is unmapped, and under ThreadSanitizer, and under
// AddressSanitizer with plain loads, so that reading it is seen.
TEST_F(GeglOp, ProcessOutlivesPreparesOnAnotherThread) {
  const size_t pixels = 24u << 20;
  // RGBA: the format the operation takes while its source has not said.
  std::vector<uint8_t> in(pixels * 4);
  for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t((i * 2654435761u) >> 13);
  std::vector<uint8_t> out(in.size());
  const OpSettings s{0.37, 30, 0};

  const PreparedNode prepared(s, 64);
  GeglOperation* op = prepared.op;
  auto* klass = GEGL_OPERATION_POINT_FILTER_GET_CLASS(op);

  std::atomic<bool> started{false};
  std::thread long_call([&] {
    started = true;
    const GeglRectangle roi{0, 0, int(pixels), 1};
    klass->process(op, in.data(), out.data(), glong(pixels), &roi, 0);
  });
  while (!started) std::this_thread::yield();
  // Forty other settings, each prepared: more than the node keeps.
  for (int i = 1; i <= 40; ++i) {
    g_object_set(op, "angle", 30 + i, nullptr);
    gegl_operation_prepare(op);
  }
  long_call.join();

  // The settings whose bytes every sampled pixel is: one at least.
  std::vector<int> angles;
  for (int angle = s.angle; angle <= s.angle + 40; ++angle) angles.push_back(angle);
  for (size_t i = 0; i < pixels && !angles.empty(); i += 997)
    angles.erase(std::remove_if(angles.begin(), angles.end(),
                                [&](int angle) {
                                  uint8_t expected[3];
                                  transform_pixel(&in[i * 4], expected, make_chroma_shift(angle),
                                                  s.temperature, s.exposure);
                                  return !std::equal(expected, expected + 3, &out[i * 4]) ||
                                         out[i * 4 + 3] != in[i * 4 + 3];
                                }),
                 angles.end());
  EXPECT_FALSE(angles.empty()) << "pixels of mixed settings, or of freed data";
}

// A host's thread sets the properties thousands of times, far more often
// than any data is kept, while another renders the node with gegl_node_blit
// on GEGL's threads; GEGL prepares on both (setting a property prepares the
// node). Every call of process() must give the bytes of one setting the node
// had, from data still alive. GEGL hands process() a row at a time here (the
// image is narrow, so its threads take bands of rows), so each row of every
// render must be the reference for one setting set before the render ended,
// or the node's first. Only the temperature moves: prepare() reads the
// properties one by one, and another thread changing several could be read
// half-way, a setting no one set. The setter stays a few settings ahead of
// the renders, so that the two overlap throughout.
TEST_F(GeglOp, PropertyStormWhileAnotherThreadRenders) {
  const int width = 16, height = 64;
  const size_t pixels = size_t(width) * height;
  std::vector<uint8_t> in(pixels * 4);
  for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t((i * 2654435761u) >> 13);
  const int angle = 37, exposure = 5;
  // Distinct six-decimal temperatures all over the range, near zero (the
  // certified path) among them.
  constexpr int kStormSettings = 2048;
  std::vector<double> storm(kStormSettings);
  for (int i = 0; i < kStormSettings; ++i)
    storm[i] = double(long(i) * 7919 % 2000001 - 1000000) / 1e6;
  const double first = 0.25, last = -0.125;

  set_gegl_threads(many_threads());
  const GeglRectangle all{0, 0, width, height};
  GeglBuffer* input = gegl_buffer_new(&all, format("R'G'B'A u8"));
  gegl_buffer_set(input, &all, 0, format("R'G'B'A u8"), in.data(), GEGL_AUTO_ROWSTRIDE);
  GeglNode* graph = gegl_node_new();
  GeglNode* source =
      gegl_node_new_child(graph, "operation", "gegl:buffer-source", "buffer", input, nullptr);
  GeglNode* op = gegl_node_new_child(graph, "operation", "quorvant:temperature", "temperature",
                                     first, "angle", angle, "exposure", exposure, nullptr);
  gegl_node_link(source, op);

  // Whether a row is the reference of temperature t (alpha kept).
  const ChromaShift shift = make_chroma_shift(angle);
  const auto row_is = [&](const uint8_t* got, int row, double t) {
    const TemperatureVals vals = meant(OpSettings{t, angle, exposure});
    for (size_t i = size_t(row) * width; i < size_t(row + 1) * width; ++i) {
      uint8_t expected[3];
      transform_pixel(&in[i * 4], expected, shift, vals.temperature, vals.exposure);
      if (!std::equal(expected, expected + 3, got + (i - size_t(row) * width) * 4) ||
          got[(i - size_t(row) * width) * 4 + 3] != in[i * 4 + 3])
        return false;
    }
    return true;
  };
  std::vector<uint8_t> got(pixels * 4);
  const auto render = [&] {
    gegl_node_blit(op, 1.0, &all, format("R'G'B'A u8"), got.data(), GEGL_AUTO_ROWSTRIDE,
                   GEGL_BLIT_DEFAULT);
  };

  std::atomic<int> set{0}, renders{0};
  std::thread setter([&] {
    for (int i = 0; i < kStormSettings; ++i) {
      while (i > 4 * renders.load() + 8) std::this_thread::yield();
      gegl_node_set(op, "temperature", storm[i], nullptr);
      set.store(i + 1);
    }
  });
  long wrong_rows = 0;
  while (set.load() < kStormSettings) {
    render();
    // Settings up to the one being set when the render ended may show.
    const int newest = std::min(set.load(), kStormSettings - 1);
    for (int row = 0; row < height; ++row) {
      const uint8_t* at = &got[size_t(row) * width * 4];
      bool found = row_is(at, row, first);
      for (int i = newest; i >= 0 && !found; --i) found = row_is(at, row, storm[i]);
      wrong_rows += !found;
    }
    renders.fetch_add(1);
  }
  setter.join();
  EXPECT_EQ(wrong_rows, 0) << "rows of no setting set, or of freed data, in " << renders.load()
                           << " renders";

  // A change on the rendering thread after the storm shows in full.
  gegl_node_set(op, "temperature", last, nullptr);
  render();
  long stale_rows = 0;
  for (int row = 0; row < height; ++row)
    stale_rows += !row_is(&got[size_t(row) * width * 4], row, last);
  EXPECT_EQ(stale_rows, 0);
  g_object_unref(graph);
  g_object_unref(input);
}

// process() before any prepare(), from many threads at once, prepares once
// from the properties, as prepare() would: the bytes of the properties set.
TEST_F(GeglOp, ProcessBeforeAnyPrepareGivesThePropertiesBytes) {
  const size_t pixels = 4096;
  std::vector<uint8_t> in(pixels * 4);
  for (size_t i = 0; i < in.size(); ++i) in[i] = uint8_t((i * 2654435761u) >> 13);
  const OpSettings s{-0.61, 52, -4};
  GeglNode* graph = gegl_node_new();
  GeglNode* node =
      gegl_node_new_child(graph, "operation", "quorvant:temperature", "temperature", s.temperature,
                          "angle", s.angle, "exposure", s.exposure, nullptr);
  GeglOperation* op = gegl_node_get_gegl_operation(node);
  auto* klass = GEGL_OPERATION_POINT_FILTER_GET_CLASS(op);
  const TemperatureVals vals = meant(s);
  const ChromaShift shift = make_chroma_shift(vals.angle);
  const int threads = std::max(4, many_threads());
  std::vector<long> wrong(threads, 0);
  std::vector<std::thread> workers;
  for (int w = 0; w < threads; ++w)
    workers.emplace_back([&, w] {
      std::vector<uint8_t> out(in.size());
      const GeglRectangle roi{0, 0, int(pixels), 1};
      klass->process(op, in.data(), out.data(), glong(pixels), &roi, 0);
      for (size_t i = 0; i < pixels; ++i) {
        uint8_t expected[3];
        transform_pixel(&in[i * 4], expected, shift, vals.temperature, vals.exposure);
        wrong[w] +=
            !std::equal(expected, expected + 3, &out[i * 4]) || out[i * 4 + 3] != in[i * 4 + 3];
      }
    });
  for (auto& worker : workers) worker.join();
  for (int w = 0; w < threads; ++w) EXPECT_EQ(wrong[w], 0) << "thread " << w;
  g_object_unref(graph);
}

// Names, labels, descriptions, ranges, defaults, steps and digits are those
// of src/core, which the plug-ins show: the descriptions, which GIMP shows on
// the filter's sliders, are the tooltips of the plug-in's GIMP 3 dialog; the
// temperature's ends with the line that tells GIMP 3's plug-in the
// operation's release.
TEST_F(GeglOp, PropertiesComeFromTheSharedControls) {
  const std::pair<const SettingControl*, const char*> controls[] = {
      {&TEMPERATURE_CONTROL, TEMPERATURE_TOOLTIP},
      {&ANGLE_CONTROL, ANGLE_TOOLTIP},
      {&EXPOSURE_CONTROL, EXPOSURE_TOOLTIP}};
  for (const auto& [c, tooltip] : controls) {
    SCOPED_TRACE(c->name);
    GParamSpec* pspec = gegl_operation_find_property("quorvant:temperature", c->name);
    ASSERT_NE(pspec, nullptr);
    EXPECT_STREQ(g_param_spec_get_nick(pspec), c->plain_label);
    EXPECT_EQ(std::string(c->plain_label).find('_'), std::string::npos);
    const std::string blurb = g_param_spec_get_blurb(pspec);
    EXPECT_EQ(blurb, c == &TEMPERATURE_CONTROL
                         ? std::string(tooltip) + "\nQuorvant Temperature " QUORVANT_VERSION
                         : std::string(tooltip));
    EXPECT_EQ(is_this_release(blurb.c_str()), c == &TEMPERATURE_CONTROL);
    if (G_IS_PARAM_SPEC_DOUBLE(pspec)) {
      auto* d = G_PARAM_SPEC_DOUBLE(pspec);
      auto* u = GEGL_PARAM_SPEC_DOUBLE(pspec);
      EXPECT_EQ(d->minimum, c->lower);
      EXPECT_EQ(d->maximum, c->upper);
      EXPECT_EQ(d->default_value, c->default_value);
      EXPECT_EQ(u->ui_minimum, c->lower);
      EXPECT_EQ(u->ui_maximum, c->upper);
      EXPECT_EQ(u->ui_step_small, c->step);
      EXPECT_EQ(u->ui_step_big, c->page);
      EXPECT_EQ(u->ui_digits, c->digits);
    } else {
      ASSERT_TRUE(G_IS_PARAM_SPEC_INT(pspec));
      auto* i = G_PARAM_SPEC_INT(pspec);
      auto* u = GEGL_PARAM_SPEC_INT(pspec);
      EXPECT_EQ(i->minimum, c->lower);
      EXPECT_EQ(i->maximum, c->upper);
      EXPECT_EQ(i->default_value, c->default_value);
      EXPECT_EQ(u->ui_minimum, c->lower);
      EXPECT_EQ(u->ui_maximum, c->upper);
      EXPECT_EQ(u->ui_step_small, c->step);
      EXPECT_EQ(u->ui_step_big, c->page);
    }
  }
  EXPECT_STREQ(gegl_operation_get_key("quorvant:temperature", "gimp:menu-path"), MENU_PATH);
  EXPECT_STREQ(gegl_operation_get_key("quorvant:temperature", "gimp:menu-label"),
               GEGL_OP_MENU_LABEL);
  EXPECT_STREQ(gegl_operation_get_key("quorvant:temperature", "title"), GEGL_OP_TITLE);
}

// One name for the filter wherever GIMP 3 shows it: the menu entry is the
// title with a mnemonic and the ellipsis of an entry that opens a dialog. It
// is neither the plug-in's entry nor GIMP's own "Color Temperature", and
// carries no operation id. The description is a tooltip as GIMP writes
// them: one short phrase in a user's words.
TEST_F(GeglOp, OneUserFacingNameAndADescriptionForUsers) {
  const std::string title = gegl_operation_get_key("quorvant:temperature", "title");
  const std::string label = gegl_operation_get_key("quorvant:temperature", "gimp:menu-label");
  const std::string description = gegl_operation_get_key("quorvant:temperature", "description");
  std::string shown = label;
  shown.erase(std::remove(shown.begin(), shown.end(), '_'), shown.end());
  EXPECT_EQ(shown, title + "...");
  EXPECT_NE(shown, label) << "the entry has no mnemonic";
  std::string plugin_entry = MENU_LABEL;
  plugin_entry.erase(std::remove(plugin_entry.begin(), plugin_entry.end(), '_'),
                     plugin_entry.end());
  EXPECT_NE(shown, plugin_entry);
  EXPECT_NE(title, "Color Temperature");
  EXPECT_EQ(title.find("quorvant"), std::string::npos);
  EXPECT_EQ(title.find(':'), std::string::npos);
  EXPECT_EQ(description.find('\n'), std::string::npos) << description;
  EXPECT_LE(description.size(), 80u) << description;
  for (const char* developer_text : {"bytes", "8-bit", "decimals", "plug-in", "colour", "GIMP"})
    EXPECT_EQ(description.find(developer_text), std::string::npos) << developer_text;
}

// Every temperature of up to six decimals that a script or a dialog passes
// is used unchanged, so the operation and the plug-in (which takes the
// double as given) prepare the same settings and give the same bytes; and
// the single-precision copy an XCF file keeps snaps back to it. All
// 2,000,001 such values, from their decimal text as a script writes it.
TEST(OpValues, SixDecimalTemperaturesSurviveAndComeBackFromSinglePrecision) {
  long changed = 0, not_restored = 0, not_parsed = 0;
  char text[32];
  for (long n = -1000000; n <= 1000000; ++n) {
    std::snprintf(text, sizeof text, "%.6f", double(n) / 1e6);
    const double t = std::strtod(text, nullptr);  // what a script's literal becomes
    not_parsed += t != double(n) / 1e6;
    changed += snap_temperature(t) != t;
    not_restored += snap_temperature(double(float(t))) != t;
  }
  EXPECT_EQ(not_parsed, 0);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(not_restored, 0);
}

TEST(OpValues, ValuesNoCallerShouldPassStayInRange) {
  struct Case {
    double t;
    int a, e;
    TemperatureVals expected;
  };
  const Case cases[] = {
      {NAN, 30, 0, {0.0, 30, 0}},   {INFINITY, 30, 0, {0.0, 30, 0}},
      {2.0, 0, -51, {1.0, 1, -50}}, {-1.5, 90, 51, {-1.0, 89, 50}},
      {-1e-9, 30, 0, {0.0, 30, 0}}, {0.1234567, 30, 0, {0.123457, 30, 0}},
  };
  for (const Case& c : cases) {
    const TemperatureVals v = op_values(c.t, c.a, c.e);
    EXPECT_TRUE(same_values(v, c.expected)) << c.t << " " << c.a << " " << c.e;
    EXPECT_FALSE(std::signbit(v.temperature) && v.temperature == 0) << c.t;
  }
}

}  // namespace
