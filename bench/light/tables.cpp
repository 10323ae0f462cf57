// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "color/light.h"
#include "color/light_line.h"
#include "measure.h"
#include "photos.h"

namespace {

// Prints the tables of the Auto measurements: lamps against the black-body line, photos as they
// are, and photos relit at several colour temperatures. The two photo tables load each entry, pass
// it through run_auto and compare the results with colour_difference, then gather the figures in
// Mean for the summary lines. They share print_estimate for the middle columns, so its output and
// ESTIMATE_COLUMNS have to change together. Photos that fail to load are left out of the sums.
const char* verdict_name(AutoVerdict verdict) {
  switch (verdict) {
    case AutoVerdict::Accepted:
      return "accepted";
    case AutoVerdict::NothingToGoBy:
      return "nothing";
    case AutoVerdict::NotALight:
      return "not-a-light";
    case AutoVerdict::TooStrong:
      return "too-strong";
    case AutoVerdict::TooFewGreys:
      return "few-greys";
  }
  return "?";
}

// How far the cast lies from the nearest black body's, in levels; its
// tint (Duv); that black body.
void print_across(const Cast& cast) {
  const LightLineDistance across = distance_from_light_line(cast);
  std::printf(" %6.2f %+7.4f %6.0f", across.levels, across.duv, across.kelvin);
}

// Prints the cast's length, the three figures of print_across, the supporting share of the sampled
// pixels and the verdict, in the order of the heading below. The share is printed as 0 when
// nothing was sampled, which avoids dividing by zero.
void print_estimate(const AutoResult& result) {
  const CastEstimate& e = result.estimate;
  std::printf(" %7.2f", std::hypot(e.cast.u, e.cast.v));
  print_across(e.cast);
  std::printf(" %6.3f %-11s",
              e.sampled ? static_cast<double>(e.supporting) / static_cast<double>(e.sampled) : 0.0,
              verdict_name(result.verdict));
}

constexpr char ESTIMATE_COLUMNS[] = " |estimate|    off     Duv    at K support verdict    ";

// Running sum, largest value and count. most starts at 0, which suits the differences and shares
// added here, as none is negative. After 0.5 and 1.2 the mean is 0.85, most is 1.2 and beyond_one
// is 1.
struct Mean {
  double total = 0, most = 0;
  int count = 0, beyond_one = 0;
  void add(double value) {
    total += value, most = std::max(most, value), ++count;
    // A share of 1 is a lit copy left as it was; the margin keeps rounding from counting it as
    // moved further away.
    if (value > 1 + 1e-9) ++beyond_one;
  }
  double mean() const { return count ? total / count : 0; }
};

}  // namespace

void print_light_line_room() {
  std::printf("== Across the light line: lamps off the black-body line (CIE 15 chromaticities)\n");
  std::printf("%-6s %16s %8s %6s %7s %6s\n", "lamp", "cast (u, v)", "|cast|", "off", "Duv", "at K");
  const struct {
    const char* name;
    double x, y;
  } lamps[] = {{"F1", 0.31310, 0.33727},  {"F2", 0.37208, 0.37529},  {"F3", 0.40910, 0.39430},
               {"F4", 0.44018, 0.40329},  {"F5", 0.31379, 0.34531},  {"F6", 0.37790, 0.38835},
               {"F7", 0.31292, 0.32933},  {"F8", 0.34588, 0.35875},  {"F9", 0.37417, 0.37281},
               {"F10", 0.34609, 0.35986}, {"F11", 0.38052, 0.37713}, {"F12", 0.43695, 0.40441}};
  for (const auto& lamp : lamps) {
    // Each lamp's chromaticity becomes a cast first, the same form an estimate has, so these
    // distances compare directly with those in the photo tables.
    const Cast cast = chromaticity_cast(lamp.x, lamp.y);
    std::printf("%-6s (%6.2f, %6.2f) %8.2f", lamp.name, cast.u, cast.v, std::hypot(cast.u, cast.v));
    print_across(cast);
    std::printf("\n");
  }
  // ANSI C78.377's tolerance for lamps: a Duv of about 0.006 either way.
  // What the line measures of such tints, through their casts.
  std::printf("\nDuv off the black body, as the light line measures it through the cast\n%-7s",
              "K");
  const double duvs[] = {0.006, 0.003, -0.003, -0.006};
  for (double duv : duvs) std::printf(" %+8.3f", duv);
  std::printf("\n");
  for (double kelvin : {2700.0, 3000.0, 4000.0, 5000.0, 6500.0}) {
    std::printf("%-7.0f", kelvin);
    for (double duv : duvs) {
      // A round trip: a white is placed at the column's Duv from the black body, turned into a
      // cast and measured again. The closer a cell is to its column's heading, the less the tint
      // changes on the way through the cast.
      const Chromaticity tinted = off_black_body(kelvin, duv);
      std::printf(" %+8.4f", distance_from_light_line(chromaticity_cast(tinted.x, tinted.y)).duv);
    }
    std::printf("\n");
  }
  // AUTO_MAGENTA_DUV is negated for printing, because tints toward magenta carry a negative Duv in
  // these tables.
  std::printf("Auto's room: a Duv of %+.4f toward green, %+.4f toward magenta\n\n",
              AUTO_GREENEST_DUV, -AUTO_MAGENTA_DUV);
}

void print_one_colour_table() {
  std::printf("== Auto on photos as they are (colour difference it makes, in levels)\n");
  std::printf("%-13s %-9s %-28s%s %7s %7s\n", "photo", "kind", "what", ESTIMATE_COLUMNS, "today",
              "now");
  Mean today, now;
  for (const PhotoEntry& entry : photo_entries()) {
    const Photo photo = load_photo(entry.path);
    if (photo.rgb.empty()) {
      std::printf("%-13s missing (%s)\n", entry.name, entry.package);
      continue;
    }
    const AutoResult result = run_auto(photo.rgb, photo.width, photo.height);
    const double moved_today = colour_difference(result.today, photo.rgb);
    // This is 0 for a photo whose estimate was not accepted, since run_auto then returns the photo
    // itself.
    const double moved_now = colour_difference(result.now, photo.rgb);
    const char* kind = entry.kind == PhotoKind::OneColour  ? "one"
                       : entry.kind == PhotoKind::Balanced ? "balanced"
                                                           : "own";
    std::printf("%-13s %-9s %-28s", entry.name, kind, entry.what);
    print_estimate(result);
    std::printf(" %7.2f %7.2f\n", moved_today, moved_now);
    // Photos of the other kinds get a row but stay out of the summary, which is about one-colour
    // photos only.
    if (entry.kind == PhotoKind::OneColour) today.add(moved_today), now.add(moved_now);
  }
  std::printf(
      "one-colour photos (%d): mean change today %.2f, now %.2f; largest today %.2f, now "
      "%.2f\n\n",
      today.count, today.mean(), now.mean(), today.most, now.most);
}

// Each photo that is not of one colour is relit at every temperature below, and Auto runs on each
// copy. The unlit photo is the target, so a share tells how much of the added cast is left.
void print_lit_table() {
  const double kelvins[] = {2856, 3300, 3600, 4500, 5500, 7500, 9000, 12000};
  std::printf("== Auto on photos lit by a black body, camera balanced for daylight\n");
  std::printf(
      "share: the result's colour difference from the unlit photo over the lit copy's;\n"
      "own: from what Auto now makes of the unlit photo, over the lit copy's\n");
  std::printf("%-13s %6s%s %7s %7s %7s %7s\n", "photo", "K", ESTIMATE_COLUMNS, "lit", "today",
              "now", "own");
  Mean today[2], now[2], own[2];
  for (const PhotoEntry& entry : photo_entries()) {
    if (entry.kind == PhotoKind::OneColour) continue;
    const Photo photo = load_photo(entry.path);
    if (photo.rgb.empty()) continue;
    const int group = entry.kind == PhotoKind::Balanced ? 0 : 1;
    // Auto may change the unlit photo too, so this second target shows whether the lit copy ends
    // where the unlit one does.
    const std::vector<uint8_t> unlit_auto = run_auto(photo.rgb, photo.width, photo.height).now;
    Mean photo_today, photo_now;
    for (double kelvin : kelvins) {
      const std::vector<uint8_t> lit = lit_by(photo.rgb, kelvin);
      const AutoResult result = run_auto(lit, photo.width, photo.height);
      // The divisor of all three shares. If the lit copy lies 20 levels from the photo and Auto's
      // result 5, the share is 0.25; 1 means nothing gained, and above 1 the result is further
      // away than the lit copy.
      const double before = colour_difference(lit, photo.rgb);
      const double share_today = colour_difference(result.today, photo.rgb) / before;
      const double share_now = colour_difference(result.now, photo.rgb) / before;
      const double share_own = colour_difference(result.now, unlit_auto) / before;
      std::printf("%-13s %6.0f", entry.name, kelvin);
      print_estimate(result);
      std::printf(" %7.2f %7.2f %7.2f %7.2f\n", before, share_today, share_now, share_own);
      // Group totals count each lit copy once, while the per-photo means start afresh with each
      // photo.
      today[group].add(share_today), now[group].add(share_now), own[group].add(share_own);
      photo_today.add(share_today), photo_now.add(share_now);
    }
    std::printf("%-13s mean share today %.2f, now %.2f\n", entry.name, photo_today.mean(),
                photo_now.mean());
  }
  // The order must match the group index chosen above: 0 for balanced photos, 1 for the others.
  const char* groups[] = {"balanced photos", "photos with a colour of their own"};
  for (int group = 0; group < 2; ++group)
    std::printf(
        "%s (%d lit copies): mean share today %.2f, now %.2f; largest today %.2f, now "
        "%.2f; further from the unlit photo than the lit copy: today %d, now %d; from Auto's own "
        "result on the unlit photo: mean %.2f, largest %.2f\n",
        groups[group], today[group].count, today[group].mean(), now[group].mean(),
        today[group].most, now[group].most, today[group].beyond_one, now[group].beyond_one,
        own[group].mean(), own[group].most);
  std::printf("\n");
}
