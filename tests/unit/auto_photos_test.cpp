// SPDX-License-Identifier: GPL-3.0-or-later
// Auto on real photos from Debian's wallpaper packages: photos with grey
// in them, lit warmer and cooler than daylight as a camera balanced for
// daylight records it, get most of the light's cast removed and never end
// further from the unlit photo; photos of mostly one colour are left alone
// or nearly. Photos whose package is not installed are left out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "color/engine/engine.h"
#include "color/neutral.h"
#include "jpeg_photo.h"
#include "light_reference.h"
#include "scratch.h"
#include "shell/auto_verdict.h"

namespace {

namespace ref = light_reference;

using Photo = JpegPhoto;

// Under a light of chromaticity `xy`: each channel decoded to linear,
// multiplied by the light's white at Y = 1, encoded and rounded.
std::vector<uint8_t> lit_by(const std::vector<uint8_t>& rgb, const ref::Xy& xy) {
  const ref::Rgb white = ref::white_of(xy);
  const double factor[3] = {white.r, white.g, white.b};
  uint8_t table[3][256];
  for (int c = 0; c < 3; ++c)
    for (int level = 0; level < 256; ++level)
      table[c][level] = static_cast<uint8_t>(std::lround(ref::lit_level(level, factor[c])));
  std::vector<uint8_t> out(rgb.size());
  for (size_t i = 0; i < rgb.size(); ++i) out[i] = table[i % 3][rgb[i]];
  return out;
}

// The mean over pixels of the distance between two images' (B - Y, R - Y).
double colour_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double total = 0;
  for (size_t i = 0; i < a.size(); i += 3) {
    const ref::Cast p = ref::cast_of_rgb(a[i], a[i + 1], a[i + 2]);
    const ref::Cast q = ref::cast_of_rgb(b[i], b[i + 1], b[i + 2]);
    total += std::hypot(p.u - q.u, p.v - q.v);
  }
  return total / static_cast<double>(a.size() / 3);
}

// What Auto makes of an image: the setting applied where it accepts its
// estimate, the image unchanged where it declines.
std::vector<uint8_t> after_auto(const Photo& photo, const std::vector<uint8_t>& rgb) {
  const CastEstimate estimate = estimate_cast(rgb.data(), photo.width, photo.height, 3);
  const AutoOutcome outcome = auto_outcome(estimate, 30);
  if (!outcome.accepted()) return rgb;
  std::vector<uint8_t> out(rgb.size());
  const PreparedPtr prepared =
      prepare_settings({outcome.setting.temperature, outcome.setting.angle, 0});
  process_prepared(*prepared, rgb.data(), out.data(), rgb.size() / 3, 3);
  return out;
}

struct PhotoFile {
  const char* path;
  int scale;  // decoded at 1/scale: 1200 to 2400 pixels wide
};

#define LOMIRI(name) "/usr/share/backgrounds/" name ".jpg"
#define PLASMA(name, size) "/usr/share/wallpapers/" name "/contents/images/" size ".jpg"
#define MATE(name) "/usr/share/backgrounds/mate/nature/" name ".jpg"

TEST(AutoOnPhotos, RemovesMostOfALightsCastAndNeverAddsToIt) {
  // Photos with grey in them whose own estimate lies within 5 levels of
  // grey, as a camera balanced for their light recorded them
  // (lomiri-wallpapers, plasma-workspace-wallpapers).
  const PhotoFile photos[] = {
      {LOMIRI("Kleiber_by_Lukas_Baubkus"), 4},   {LOMIRI("Picture_0B_by_freespace"), 2},
      {LOMIRI("free_by_Peter_Nerlich"), 2},      {LOMIRI("friends_by_Aitzol_Berasategi"), 1},
      {LOMIRI("greentock_by_Peter_Nerlich"), 2}, {PLASMA("Grey", "2560x1600"), 2},
      {PLASMA("ColdRipple", "2560x1600"), 2},
  };
  // Warmer and cooler than daylight, from a household bulb to blue sky.
  const double kelvins[] = {2856, 3300, 3600, 4500, 5500, 7500, 9000, 12000};
  const std::string scratch = make_temp_dir("quorvant-auto-photos");
  double total_share = 0;
  int copies = 0;
  for (const PhotoFile& file : photos) {
    SCOPED_TRACE(file.path);
    const Photo photo = decode_jpeg(file.path, scratch, file.scale);
    if (photo.rgb.empty()) continue;
    for (double kelvin : kelvins) {
      const std::vector<uint8_t> lit = lit_by(photo.rgb, ref::black_body(kelvin));
      const double before = colour_difference(lit, photo.rgb);
      const double after = colour_difference(after_auto(photo, lit), photo.rgb);
      std::printf("%-60s %5.0f K: lit %6.2f, after Auto %6.2f (%.2f)\n", file.path, kelvin, before,
                  after, after / before);
      EXPECT_LE(after, before + 1e-9) << kelvin << " K";
      total_share += after / before;
      ++copies;
    }
  }
  std::system(("rm -rf '" + scratch + "'").c_str());
  if (copies == 0) GTEST_SKIP() << "no photo of lomiri-wallpapers or plasma-workspace-wallpapers";
  std::printf("mean share of the cast left over %d lit copies: %.2f\n", copies,
              total_share / copies);
  EXPECT_LE(total_share / copies, 0.6);
}

TEST(AutoOnPhotos, LeavesPhotosOfMostlyOneColourAloneOrNearly) {
  // Leaves, grass, flowers (mate-backgrounds); sky, water, moss, forest,
  // autumn leaves (plasma-workspace-wallpapers).
  const PhotoFile photos[] = {
      {MATE("Blinds"), 1},
      {MATE("RainDrops"), 1},
      {MATE("GreenMeadow"), 1},
      {MATE("FreshFlower"), 1},
      {MATE("YellowFlower"), 1},
      {MATE("Garden"), 1},
      {MATE("TwoWings"), 1},
      {PLASMA("Kite", "2560x1600"), 2},
      {PLASMA("Volna", "5120x2880"), 4},
      {PLASMA("DarkestHour", "2560x1600"), 2},
      {PLASMA("OneStandsOut", "2560x1600"), 2},
      {PLASMA("Path", "2560x1600"), 2},
      {PLASMA("FallenLeaf", "2560x1600"), 2},
  };
  const std::string scratch = make_temp_dir("quorvant-auto-photos");
  double total = 0;
  int counted = 0;
  for (const PhotoFile& file : photos) {
    const Photo photo = decode_jpeg(file.path, scratch, file.scale);
    if (photo.rgb.empty()) continue;
    const double moved = colour_difference(after_auto(photo, photo.rgb), photo.rgb);
    std::printf("%-60s moved %6.2f\n", file.path, moved);
    total += moved;
    ++counted;
  }
  std::system(("rm -rf '" + scratch + "'").c_str());
  if (counted == 0) GTEST_SKIP() << "no photo of mate-backgrounds or plasma-workspace-wallpapers";
  std::printf("mean change over %d photos: %.2f levels\n", counted, total / counted);
  EXPECT_LE(total / counted, 2.0);
}

}  // namespace
