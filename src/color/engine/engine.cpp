// SPDX-License-Identifier: GPL-3.0-or-later
#include "color/engine/engine.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "color/engine/avx2_kernels.h"
#include "color/engine/kernels.h"
#include "color/engine/portable.h"
#include "color/engine/soft_extended.h"

namespace {

// Atomic so that threads adjusting pixels may read it while a test sets it.
std::atomic<EnginePath> forced_path{EnginePath::Automatic};

#if defined(__x86_64__) || defined(__i386__)
bool has_avx2() { return __builtin_cpu_supports("avx2"); }
// The knife-edge kernel also needs FMA (every AVX2 processor we know has it).
bool has_fma() { return __builtin_cpu_supports("fma"); }
#else
bool has_avx2() { return false; }
bool has_fma() { return false; }
#endif

// Distance of K = high + low to the nearest integer: high - round(high) is
// exact (Sterbenz), adding low errs by 2^-53 of a value below 1.
double distance_to_integer(double high, double low) {
  return std::fabs((high - std::nearbyint(high)) + low);
}

// How far each rounding may move a channel's value, as the kernels' comments
// derive: below 2.5 * 2^-16 for red and blue, below 2.6 * 2^-16 for green.
// Offsets farther than this (plus slack for evaluating them in double) from
// an integer decide the channel for every pixel.
constexpr double KNIFE_EDGE = 0x1p-14;
constexpr double SLACK = 1e-12;

// Red: v1 + y1 = R + Kv + e + (rounding below 2.5 * 2^-16), so where Kv is
// not within KNIFE_EDGE of an integer, floor gives R + e + floor(Kv) for
// every pixel; blue likewise with -Ku. Each table stands on its own constant.
int table_offset(double constant_high, int exposure) {
  return exposure + static_cast<int>(std::floor(constant_high));
}

void build_channel_table(uint8_t* table, int offset) {
  for (int v = 0; v < 256; ++v) {
    const int out = v + offset;
    table[v] = static_cast<uint8_t>(out < 0 ? 0 : out > 255 ? 255 : out);
  }
}

// Rows of the green table (by red) are independent: parts of 16 rows each.
constexpr int GREEN_ROWS_PER_PART = 16;
constexpr size_t GREEN_PARTS = 256 / GREEN_ROWS_PER_PART;

// Green: with Y = R*KR + G*KG + B*KB exactly, the model's quotient is
// G + h + (rounding of y, below 1.5 * 2^-16, over KG), where
// h = ((R - Ro) KR + (B - Bo) KB + e) / KG depends on red and blue only.
// Where h lies farther than KNIFE_EDGE (plus slack for evaluating it in
// double) from an integer, floor(h) is green's offset for every green; the
// kernels build the rows.
static_assert(GREEN_TABLE_MARGIN == KNIFE_EDGE + SLACK, "one margin for the green table");

void build_green_rows(PreparedSettings* p, int first_red, int last_red) {
  if (resolved_engine_path() == EnginePath::Avx2)
    kernels_avx2::green_rows(p, first_red, last_red);
  else
    kernels_baseline::green_rows(p, first_red, last_red);
}

// The same offset by the deltas R - Ro and B - Bo themselves, which is all h
// depends on: for the certified kernels, whose Ro and Bo come pixel by pixel.
// Unclamped, R - Ro is within one of -(e + round(Kv)); clamped at 255 it
// lies between that and 0, clamped at 0 between 0 and that; blue likewise
// with -Ku. The window spans those deltas (at most 128 each way); a pixel
// whose deltas fall outside it is left to the kernels' own evaluation.
void delta_range(double constant_high, int exposure, int* low, int* count) {
  const int shift = exposure + static_cast<int>(std::nearbyint(constant_high));
  const int lowest = std::min(-shift - 1, 0), highest = std::max(-shift + 1, 0);
  *low = lowest;
  *count = std::min(highest - lowest + 1, 128);
}

// Green's offset h by the deltas, in double.
double green_h(int delta_red, int delta_blue, int exposure) {
  const double red_part = static_cast<double>(delta_red) * KR + exposure;
  return (red_part + static_cast<double>(delta_blue) * KB) / KG;
}

void build_delta_table(PreparedSettings* p) {
  const int e = p->settings.exposure;
  delta_range(p->k.kv_high, e, &p->delta_red_low, &p->delta_red_count);
  delta_range(-p->k.ku_high, e, &p->delta_blue_low, &p->delta_blue_count);
  for (int i = 0; i < p->delta_red_count; ++i) {
    for (int j = 0; j < p->delta_blue_count; ++j) {
      const double h = green_h(p->delta_red_low + i, p->delta_blue_low + j, e);
      const double below = std::floor(h);
      const bool decided = h - below > KNIFE_EDGE + SLACK && below + 1 - h > KNIFE_EDGE + SLACK;
      p->green_by_delta[i * p->delta_blue_count + j] =
          decided ? static_cast<int16_t>(below) : GREEN_UNDECIDED;
    }
  }
}

// Only a 64-bit significand holds the residual the kernel needs.
#if LDBL_MANT_DIG >= 64
// The AVX2 knife-edge kernel's constants (knife_edge_avx2.cpp gives the
// argument). It takes a channel at a knife edge where K = whole + kappa with
// kappa = 0 or 2^-56 < |kappa| < 2^-40; returns whether both channels suit.
constexpr double KAPPA_LOWEST = 0x1p-56, KAPPA_LIMIT = 0x1p-40;

bool knife_edge_channel(bool from_table, int table_offset_value, double high, double low,
                        int exposure, KnifeEdgeChannel* c) {
  *c = KnifeEdgeChannel{};
  c->edge = !from_table;
  if (from_table) {
    c->offset = table_offset_value;
    return true;
  }
  const double whole = std::nearbyint(high);
  c->whole = static_cast<int>(whole);
  c->offset = exposure + c->whole;
  c->kappa = (high - whole) + low;  // high - whole is exact (Sterbenz)
  const double magnitude = std::fabs(c->kappa);
  if (magnitude != 0) {
    int exponent = 0;
    std::frexp(magnitude, &exponent);  // |kappa| < 2^exponent
    c->smallest = std::ldexp(1.0f, exponent + 27);
    c->nudge = std::copysign(0x1p-29f, static_cast<float>(c->kappa));
  }
  return magnitude == 0 || (magnitude > KAPPA_LOWEST && magnitude < KAPPA_LIMIT);
}
#endif

// Green's four unclamped cases: each delta is the channel's -offset, or one
// more where the channel came out one lower. Where the delta table does not
// decide a case, h lies within a hair of an integer m, and the kernel needs
// the exact residual dR KR + dB KB + e - m KG.
bool prepare_knife_edge(PreparedSettings* p) {
#if LDBL_MANT_DIG >= 64
  const int e = p->settings.exposure;
  KnifeEdgeSetup& k = p->knife;
  if (!knife_edge_channel(p->red_table, p->red_offset, p->k.kv_high, p->k.kv_low, e, &k.red) ||
      !knife_edge_channel(p->blue_table, p->blue_offset, -p->k.ku_high, -p->k.ku_low, e, &k.blue))
    return false;
  k.any_hair = false;
  k.exact_hair = e == 0;
  long double plain_residual = 0;
  for (int lower = 0; lower < 4; ++lower) {
    const int delta_red = -k.red.offset + (lower & 1), delta_blue = -k.blue.offset + (lower >> 1);
    const int tabled = green_offset_by_delta(*p, delta_red, delta_blue);
    const double m = std::nearbyint(green_h(delta_red, delta_blue, e));
    // Exact with a 64-bit significand: every term is a multiple of 2^-56
    // below 2^7 in size.
    const long double residual =
        (static_cast<long double>(delta_red) * KR + static_cast<long double>(delta_blue) * KB + e) -
        static_cast<long double>(m) * KG;
    k.green_hair[lower] = tabled == GREEN_UNDECIDED;
    k.green_offset[lower] = k.green_hair[lower] ? static_cast<int>(m) : tabled;
    k.green_residual[lower] = static_cast<float>(residual);
    if (lower == 0) plain_residual = residual;
    // A case that cannot occur (a channel from its table is never one
    // lower) must not switch on the finer path.
    const bool occurs = (!(lower & 1) || k.red.edge) && (!(lower & 2) || k.blue.edge);
    k.any_hair |= occurs && k.green_hair[lower];
    // A float residual is 0 only where the exact one is (it is 0 or beyond 2^-56).
    if (k.green_hair[lower] && (k.green_residual[lower] != 0 || k.green_offset[lower] != 0))
      k.exact_hair = false;
  }
  k.exact_hair = k.exact_hair && k.any_hair;
  k.plain_hair = k.green_hair[0];
  // The residual in steps of 2^-56 (a whole number), where it is small
  // enough for the kernel to weigh it against the luma's exact error.
  const long double steps = std::ldexp(plain_residual, 56);
  k.plain_exact = !k.plain_hair || std::fabs(steps) <= 8192;
  k.plain_scaled_residual = k.plain_hair && k.plain_exact ? 1000 * static_cast<int>(steps) : 0;
  return true;
#else
  (void)p;
  return false;  // the residual needs a 64-bit significand
#endif
}

void reference_loop(const PreparedSettings& p, const uint8_t* src, uint8_t* dst, size_t n, int bpp,
                    bool portable) {
  const size_t stride = static_cast<size_t>(bpp);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* in = src + i * stride;
    uint8_t* out = dst + i * stride;
    const uint8_t alpha = bpp == 4 ? in[3] : 0;
    if (portable)
      transform_pixel_portable(in, out, p.shift, p.settings.temperature, p.settings.exposure);
    else
      transform_pixel(in, out, p.shift, p.settings.temperature, p.settings.exposure);
    if (bpp == 4) out[3] = alpha;
  }
}

}  // namespace

ShiftConstants shift_constants(const ChromaShift& shift, double temperature) {
  ShiftConstants k;
#if LDBL_MANT_DIG == 64
  using Extended = long double;
  const Extended kv = (static_cast<Extended>(shift.s) * SHIFT_SCALE) * temperature;
  const Extended ku = (static_cast<Extended>(shift.c) * SHIFT_SCALE) * temperature;
  k.kv_high = static_cast<double>(kv);
  k.kv_low = static_cast<double>(kv - k.kv_high);  // exact: at most 11 bits remain
  k.ku_high = static_cast<double>(ku);
  k.ku_low = static_cast<double>(ku - k.ku_high);
#else
  const SoftExtended t = soft_from_double(temperature);
  const SoftExtended scale = soft_from_double(SHIFT_SCALE);
  const SoftExtended kv = soft_mul(soft_mul(soft_from_double(shift.s), scale), t);
  const SoftExtended ku = soft_mul(soft_mul(soft_from_double(shift.c), scale), t);
  k.kv_high = soft_to_double(kv);
  k.kv_low = soft_to_double(soft_sub(kv, soft_from_double(k.kv_high)));
  k.ku_high = soft_to_double(ku);
  k.ku_low = soft_to_double(soft_sub(ku, soft_from_double(k.ku_high)));
#endif
  return k;
}

PreparedPtr prepare_settings(const TemperatureVals& settings) {
  return prepare_settings(settings, [](size_t count, const std::function<void(size_t)>& job) {
    for (size_t part = 0; part < count; ++part) job(part);
  });
}

PreparedPtr prepare_settings(const TemperatureVals& settings, const PartRunner& for_parts) {
  auto made = std::make_unique<PreparedSettings>();
  PreparedSettings& p = *made;
  p.settings = settings;
  p.shift = make_chroma_shift(settings.angle);
  p.k = shift_constants(p.shift, settings.temperature);
  const double t = std::fabs(settings.temperature);
  // The kernels' bounds assume the documented ranges; and a temperature so
  // small that its constants leave the normal double range is left to the
  // reference rather than argued about.
  p.red_table = p.blue_table = false;
  p.red_offset = p.blue_offset = 0;
  p.vector_knife_edge = false;
  p.knife = KnifeEdgeSetup{};
  p.delta_red_low = p.delta_blue_low = 0;
  p.delta_red_count = p.delta_blue_count = 0;  // no delta table until Certified builds one
  if (!settings_in_range(settings) || (t != 0 && t < 0x1p-900)) {
    p.mode = EngineMode::ReferenceOnly;
    return made;
  }
  p.red_table = distance_to_integer(p.k.kv_high, p.k.kv_low) > KNIFE_EDGE + SLACK;
  p.blue_table = distance_to_integer(p.k.ku_high, p.k.ku_low) > KNIFE_EDGE + SLACK;
  p.red_offset = table_offset(p.k.kv_high, settings.exposure);
  p.blue_offset = table_offset(-p.k.ku_high, settings.exposure);
  if (p.red_table) build_channel_table(p.red, p.red_offset);
  if (p.blue_table) build_channel_table(p.blue, p.blue_offset);
  if (p.red_table && p.blue_table) {
    p.mode = EngineMode::Tables;
    PreparedSettings* target = &p;
    for_parts(GREEN_PARTS, [target](size_t part) {
      const int first = static_cast<int>(part) * GREEN_ROWS_PER_PART;
      build_green_rows(target, first, first + GREEN_ROWS_PER_PART);
    });
  } else {
    p.mode = EngineMode::Certified;
    build_delta_table(&p);
    p.vector_knife_edge = has_avx2() && has_fma() && avx2_kernels_built() && prepare_knife_edge(&p);
  }
  return made;
}

void force_engine_path(EnginePath path) {
  forced_path.store(engine_path_available(path) ? path : EnginePath::Automatic,
                    std::memory_order_relaxed);
}

bool engine_path_available(EnginePath path) { return path != EnginePath::Avx2 || has_avx2(); }

EnginePath resolved_engine_path() {
  const EnginePath forced = forced_path.load(std::memory_order_relaxed);
  if (forced != EnginePath::Automatic) return forced;
  // QUORVANT_ENGINE=baseline keeps to the baseline kernels, whose table
  // reads are plain loads: AddressSanitizer does not see an AVX2 gather's.
  static const bool baseline_asked = [] {
    const char* asked = std::getenv("QUORVANT_ENGINE");
    return asked && std::strcmp(asked, "baseline") == 0;
  }();
  return has_avx2() && !baseline_asked ? EnginePath::Avx2 : EnginePath::Baseline;
}

const char* engine_path_name(EnginePath path) {
  switch (path) {
    case EnginePath::Automatic:
      return "automatic";
    case EnginePath::Reference:
      return "reference";
    case EnginePath::Portable:
      return "portable";
    case EnginePath::Baseline:
      return "baseline";
    case EnginePath::Avx2:
      return "avx2";
  }
  return "?";
}

void process_prepared(const PreparedSettings& p, const uint8_t* src, uint8_t* dst,
                      size_t pixel_count, int bpp) {
  if (bpp != 3 && bpp != 4) return;
  const EnginePath path = resolved_engine_path();
  if (path == EnginePath::Reference || path == EnginePath::Portable ||
      p.mode == EngineMode::ReferenceOnly) {
    reference_loop(p, src, dst, pixel_count, bpp, path == EnginePath::Portable);
    return;
  }
  const bool avx2 = path == EnginePath::Avx2;
  if (p.mode == EngineMode::Tables) {
    if (avx2 && avx2_kernels_built())
      tables_avx2(p, src, dst, pixel_count, bpp);
    else if (avx2)
      kernels_avx2::tables(p, src, dst, pixel_count, bpp);
    else
      kernels_baseline::tables(p, src, dst, pixel_count, bpp);
  } else {
    if (avx2 && p.vector_knife_edge)
      knife_edge_avx2(p, src, dst, pixel_count, bpp);
    else if (avx2)
      kernels_avx2::certified(p, src, dst, pixel_count, bpp);
    else
      kernels_baseline::certified(p, src, dst, pixel_count, bpp);
  }
}
