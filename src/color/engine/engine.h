// SPDX-License-Identifier: GPL-3.0-or-later
// The fast pixel engine: the same bytes as the reference transform for every
// input and setting, at a fraction of its cost.
//
// Per call, the settings are prepared once. For most settings each output
// channel follows from its input channel alone (tables); near the few
// settings where rounding decides (a knife edge), every pixel is evaluated
// in float and double arithmetic whose result is certified against an error
// bound, and the reference decides what the bound cannot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "color/transform.h"
#include "core/settings.h"

enum class EnginePath {
  Automatic,  // the fastest path this processor offers
  Reference,  // the straightforward model, pixel by pixel
  Portable,   // the model in software arithmetic (what non-x87 builds use)
  Baseline,   // fast engine built for the baseline x86-64 instruction set
  Avx2,       // fast engine built for AVX2
};

// For tests and benchmarks: which path process_prepared takes. Falls back to
// Automatic when the path is not available here. Call it before processing:
// a change while other threads process takes effect at their next call.
void force_engine_path(EnginePath path);
bool engine_path_available(EnginePath path);
EnginePath resolved_engine_path();  // what Automatic (or the forced path) means here
const char* engine_path_name(EnginePath path);

enum class EngineMode { Tables, Certified, ReferenceOnly };

// Shift constants of the model: Kv = (s * 50) * t and Ku = (c * 50) * t with
// a 64-bit significand, each held exactly as the sum of two doubles.
struct ShiftConstants {
  double kv_high, kv_low;
  double ku_high, ku_low;
};

// What the AVX2 knife-edge kernel (avx2_kernels.h) works from, prepared with
// the settings where vector_knife_edge holds.
struct KnifeEdgeChannel {
  bool edge;  // the channel's constant K sits at a knife edge: K = whole + kappa
  int whole;
  int offset;  // e + whole at the edge; the table's offset otherwise
  double kappa;
  float smallest;  // the least |v0 + whole| a float lane certifies (0 if kappa is)
  float nudge;     // 2^-29 with kappa's sign (0 if kappa is)
};

struct KnifeEdgeSetup {
  KnifeEdgeChannel red, blue;
  // Green's four unclamped cases, by (red one lower) + 2 * (blue one lower).
  int green_offset[4];        // floor(h), or m where h lies within a hair of m
  bool green_hair[4];         // h lies within a hair of m
  float green_residual[4];    // dR KR + dB KB + e - m KG, rounded to float
  bool any_hair;              // a case that can occur lies within a hair
  bool exact_hair;            // exposure 0, and every hair case has residual 0 and m = 0
  bool plain_hair;            // the case with neither channel lower lies within a hair
  bool plain_exact;           // it is not, or its residual is at most 8192 * 2^-56 in size
  int plain_scaled_residual;  // 1000 * that residual / 2^-56
};

struct PreparedSettings {
  TemperatureVals settings;
  ChromaShift shift;
  ShiftConstants k;
  EngineMode mode;
  bool red_table;          // red[] holds every red output (Tables, or Certified with a safe Kv)
  bool blue_table;         // blue[] likewise
  bool vector_knife_edge;  // Certified, and close enough to the edge for the AVX2 kernel
  uint8_t red[256];        // output red by input red: clamp(red + red_offset)
  uint8_t blue[256];       // output blue by input blue: clamp(blue + blue_offset)
  int red_offset, blue_offset;
  int16_t green[65536];  // Tables: green offset by (red << 8 | blue), or GREEN_UNDECIDED
  // Certified: the green offset by the deltas R - Ro and B - Bo, for deltas
  // from delta_red_low and delta_blue_low on, delta_red_count by
  // delta_blue_count of them (row by red delta), or GREEN_UNDECIDED.
  int delta_red_low, delta_blue_low;
  int delta_red_count, delta_blue_count;
  int16_t green_by_delta[128 * 128];
  KnifeEdgeSetup knife;
};

constexpr int16_t GREEN_UNDECIDED = INT16_MIN;

// The AVX2 tables kernel gathers four bytes at each two-byte green entry and
// keeps the low half: the last entry's read reaches two bytes past the table,
// into the fields after it, which must still lie inside the record.
static_assert(offsetof(PreparedSettings, green) + sizeof(PreparedSettings::green) +
                      sizeof(int32_t) - sizeof(int16_t) <=
                  sizeof(PreparedSettings),
              "the green table's last four-byte read stays inside the record");
static_assert(offsetof(PreparedSettings, green) % alignof(int16_t) == 0,
              "green entries lie at their own alignment");

// The prepared data is about 164 KB, too large for any thread's stack: it is
// built in place on the heap, and only ever handled through this pointer.
using PreparedPtr = std::unique_ptr<const PreparedSettings>;

PreparedPtr prepare_settings(const TemperatureVals& settings);

// The same with the green table built in parts by for_parts(count, job),
// which must call job(0) .. job(count - 1) once each, in any order or at once
// (a worker pool's run): for redraws where preparing costs as much as the
// pixels. The result does not depend on how the parts are run.
using PartRunner = std::function<void(size_t count, const std::function<void(size_t)>& job)>;
PreparedPtr prepare_settings(const TemperatureVals& settings, const PartRunner& for_parts);

// Adjusts pixel_count pixels of bpp (3 or 4) bytes; alpha copied. src and dst
// may be the same buffer. Single-threaded, and safe to call from many threads
// at once with the same prepared settings (it only reads them).
void process_prepared(const PreparedSettings& prepared, const uint8_t* src, uint8_t* dst,
                      size_t pixel_count, int bpp);

ShiftConstants shift_constants(const ChromaShift& shift, double temperature);
