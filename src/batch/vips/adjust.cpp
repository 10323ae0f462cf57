// SPDX-License-Identifier: GPL-3.0-or-later
// The adjustment as a vips operation: each region of the output is the
// adjustment run over the same region of the input, row by row.
#include "batch/vips/adjust.h"

#include <vector>

namespace {

// One row: through the engine, or the precise form (in non-linear values).
void adjust_row(const RowAdjustment& a, const void* from, void* to, size_t width,
                std::vector<float>* scratch) {
  if (a.exact) {
    process_prepared(*a.exact, static_cast<const uint8_t*>(from), static_cast<uint8_t*>(to), width,
                     a.format.channels);
    return;
  }
  if (!a.to_nonlinear) {
    process_precise(a.precise, a.format, from, to, width);
    return;
  }
  scratch->resize(width * size_t(a.format.channels));
  babl_process(a.to_nonlinear, from, scratch->data(), long(width));
  process_precise(a.precise, a.format, scratch->data(), scratch->data(), width);
  babl_process(a.to_linear, scratch->data(), to, long(width));
}

int adjust_generate(VipsRegion* out, void* input_region, void*, void* row_adjustment, gboolean*) {
  auto* in = static_cast<VipsRegion*>(input_region);
  const auto* adjustment = static_cast<const RowAdjustment*>(row_adjustment);
  const VipsRect& area = out->valid;
  if (vips_region_prepare(in, &area)) return -1;
  std::vector<float> scratch;
  for (int y = 0; y < area.height; ++y)
    adjust_row(*adjustment, VIPS_REGION_ADDR(in, area.left, area.top + y),
               VIPS_REGION_ADDR(out, area.left, area.top + y), size_t(area.width), &scratch);
  return 0;
}

}  // namespace

VipsImage* adjusted_image(VipsImage* in, const RowAdjustment* adjustment) {
  VipsImage* out = vips_image_new();
  if (vips_image_pipelinev(out, VIPS_DEMAND_STYLE_THINSTRIP, in, nullptr) ||
      vips_image_generate(out, vips_start_one, adjust_generate, vips_stop_one, in,
                          const_cast<RowAdjustment*>(adjustment))) {
    g_object_unref(out);
    return nullptr;
  }
  // The output reads `in` for as long as it lives.
  g_object_ref(in);
  g_signal_connect_swapped(out, "close", G_CALLBACK(g_object_unref), in);
  return out;
}

VipsImage* as_rgb(VipsImage* in) {
  if (in->Bands != 1 && in->Bands != 2) {
    g_object_ref(in);
    return in;
  }
  VipsImage* parts[4] = {in, in, in, nullptr};
  VipsImage* alpha = nullptr;
  VipsImage* gray = nullptr;
  int bands = 3;
  if (in->Bands == 2) {
    if (vips_extract_band(in, &gray, 0, nullptr) || vips_extract_band(in, &alpha, 1, nullptr))
      return nullptr;
    parts[0] = parts[1] = parts[2] = gray;
    parts[3] = alpha;
    bands = 4;
  }
  VipsImage* joined = nullptr;
  const int failed = vips_bandjoin(parts, &joined, bands, nullptr);
  if (gray) g_object_unref(gray);
  if (alpha) g_object_unref(alpha);
  if (failed) return nullptr;
  // Tagged RGB, so the savers write RGB rather than gray with extra bands.
  VipsImage* out = nullptr;
  const int copy_failed =
      vips_copy(joined, &out, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
  g_object_unref(joined);
  return copy_failed ? nullptr : out;
}
