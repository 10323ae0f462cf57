// SPDX-License-Identifier: GPL-3.0-or-later
// The adjustment as a vips operation: each region of the output is the
// prepared engine run over the same region of the input, row by row.
#include "batch/vips/adjust.h"

namespace {

int adjust_generate(VipsRegion* out, void* input_region, void* input_image, void* prepared_settings,
                    gboolean*) {
  auto* in = static_cast<VipsRegion*>(input_region);
  const auto* prepared = static_cast<const PreparedSettings*>(prepared_settings);
  const VipsRect& area = out->valid;
  if (vips_region_prepare(in, &area)) return -1;
  const int bands = static_cast<VipsImage*>(input_image)->Bands;
  for (int y = 0; y < area.height; ++y) {
    const auto* from =
        reinterpret_cast<const uint8_t*>(VIPS_REGION_ADDR(in, area.left, area.top + y));
    auto* to = reinterpret_cast<uint8_t*>(VIPS_REGION_ADDR(out, area.left, area.top + y));
    process_prepared(*prepared, from, to, static_cast<size_t>(area.width), bands);
  }
  return 0;
}

}  // namespace

VipsImage* adjusted_image(VipsImage* in, const PreparedSettings* prepared) {
  VipsImage* out = vips_image_new();
  if (vips_image_pipelinev(out, VIPS_DEMAND_STYLE_THINSTRIP, in, nullptr) ||
      vips_image_generate(out, vips_start_one, adjust_generate, vips_stop_one, in,
                          const_cast<PreparedSettings*>(prepared))) {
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
