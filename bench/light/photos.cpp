// SPDX-License-Identifier: GPL-3.0-or-later
#include "photos.h"

#include <vips/vips.h>

namespace {

// Holds the fixed list of wallpaper photos and turns one of them into packed 8-bit, three-channel
// pixels. Callers walk photo_entries, pass an entry's path to load_photo and test whether rgb is
// empty, which is how a missing or undecodable file shows, so one absent package does not stop a
// run. Inside load_photo the file is opened twice: once for its width, then again to decode it at
// the scale that width calls for.
constexpr char MATE[] = "mate-backgrounds";
constexpr char LOMIRI16[] = "lomiri-wallpapers-16.04";
constexpr char LOMIRI20[] = "lomiri-wallpapers-20.04";
constexpr char PLASMA[] = "plasma-workspace-wallpapers";

// These join their pieces as adjacent string literals, so the arguments must be literals too:
// PLASMA_PHOTO("Kite", "2560x1600") becomes
// "/usr/share/wallpapers/Kite/contents/images/2560x1600.jpg".
#define MATE_PHOTO(name) "/usr/share/backgrounds/mate/" name ".jpg"
#define LOMIRI_PHOTO(name) "/usr/share/backgrounds/" name ".jpg"
#define PLASMA_PHOTO(name, size) "/usr/share/wallpapers/" name "/contents/images/" size ".jpg"

}  // namespace

// Order matters here: print_speed tiles the first entry over its test image, and the tables print
// their rows in this order. The package names are what print_one_colour_table shows for a photo
// that is not installed.
const std::vector<PhotoEntry>& photo_entries() {
  static const std::vector<PhotoEntry> entries = {
      {"Kleiber", LOMIRI20, LOMIRI_PHOTO("Kleiber_by_Lukas_Baubkus"), PhotoKind::Balanced,
       "bird on grey bark"},
      {"Picture_0B", LOMIRI16, LOMIRI_PHOTO("Picture_0B_by_freespace"), PhotoKind::Balanced,
       "red bowl on a grey table"},
      {"free", LOMIRI16, LOMIRI_PHOTO("free_by_Peter_Nerlich"), PhotoKind::Balanced,
       "grey room, lamps"},
      {"friends", LOMIRI16, LOMIRI_PHOTO("friends_by_Aitzol_Berasategi"), PhotoKind::Balanced,
       "dogs at a grey window"},
      {"greentock", LOMIRI16, LOMIRI_PHOTO("greentock_by_Peter_Nerlich"), PhotoKind::Balanced,
       "grey clock"},
      {"Grey", PLASMA, PLASMA_PHOTO("Grey", "2560x1600"), PhotoKind::Balanced,
       "grey building (black and white)"},
      {"ColdRipple", PLASMA, PLASMA_PHOTO("ColdRipple", "2560x1600"), PhotoKind::Balanced,
       "pier in fog (black and white)"},
      {"Aqua", MATE, MATE_PHOTO("nature/Aqua"), PhotoKind::OwnColour, "splash, bluish water"},
      {"Dune", MATE, MATE_PHOTO("nature/Dune"), PhotoKind::OwnColour, "grass, sea, sky"},
      {"Storm", MATE, MATE_PHOTO("nature/Storm"), PhotoKind::OwnColour, "road under a storm"},
      {"Wood", MATE, MATE_PHOTO("nature/Wood"), PhotoKind::OwnColour, "weathered planks"},
      {"Elephants", MATE, MATE_PHOTO("abstract/Elephants"), PhotoKind::OwnColour, "painting"},
      {"life", LOMIRI16, LOMIRI_PHOTO("life_by_Aitzol_Berasategi"), PhotoKind::OwnColour,
       "stream, rocks, forest"},
      {"picosdeeuropa", LOMIRI16, LOMIRI_PHOTO("picosdeeuropa_by_Aitzol_Berasategi"),
       PhotoKind::OwnColour, "mountains, meadow"},
      {"sunset", LOMIRI16, LOMIRI_PHOTO("sunset_by_Aitzol_Berasategi"), PhotoKind::OwnColour,
       "sun over hills"},
      {"Wine", LOMIRI16, LOMIRI_PHOTO("Wine_by_Jakkub_Mede"), PhotoKind::OwnColour,
       "warm-lit room"},
      {"EveningGlow", PLASMA, PLASMA_PHOTO("EveningGlow", "2560x1600"), PhotoKind::OwnColour,
       "boats at sunset"},
      {"Kite", PLASMA, PLASMA_PHOTO("Kite", "2560x1600"), PhotoKind::OneColour, "blue sky"},
      {"Volna", PLASMA, PLASMA_PHOTO("Volna", "5120x2880"), PhotoKind::OneColour, "sea on sand"},
      {"DarkestHour", PLASMA, PLASMA_PHOTO("DarkestHour", "2560x1600"), PhotoKind::OneColour,
       "blue water at dusk"},
      {"OneStandsOut", PLASMA, PLASMA_PHOTO("OneStandsOut", "2560x1600"), PhotoKind::OneColour,
       "moss"},
      {"Path", PLASMA, PLASMA_PHOTO("Path", "2560x1600"), PhotoKind::OneColour, "forest"},
      {"FallenLeaf", PLASMA, PLASMA_PHOTO("FallenLeaf", "2560x1600"), PhotoKind::OneColour,
       "autumn leaves"},
      {"Blinds", MATE, MATE_PHOTO("nature/Blinds"), PhotoKind::OneColour, "yellow-green leaf"},
      {"RainDrops", MATE, MATE_PHOTO("nature/RainDrops"), PhotoKind::OneColour, "green leaves"},
      {"GreenMeadow", MATE, MATE_PHOTO("nature/GreenMeadow"), PhotoKind::OneColour, "grass"},
      {"FreshFlower", MATE, MATE_PHOTO("nature/FreshFlower"), PhotoKind::OneColour,
       "orange flower"},
      {"YellowFlower", MATE, MATE_PHOTO("nature/YellowFlower"), PhotoKind::OneColour,
       "yellow flower"},
      {"Garden", MATE, MATE_PHOTO("nature/Garden"), PhotoKind::OneColour, "red flower"},
      {"TwoWings", MATE, MATE_PHOTO("nature/TwoWings"), PhotoKind::OneColour,
       "seeds before orange flowers"},
  };
  return entries;
}

Photo load_photo(const std::string& path) {
  Photo photo;
  // Only the width is read from this image, to choose the shrink. A width of 5120 passes at 2560
  // and 1280 but not at 640, so shrink ends at 4 and the photo decodes 1280 wide; 2560 ends at 2,
  // also 1280 wide; anything under 2400 stays at 1.
  VipsImage* header = vips_image_new_from_file(path.c_str(), nullptr);
  if (!header) {
    vips_error_clear();
    return photo;
  }
  // libjpeg's own scaling while decoding, by halves down to 1200 to 2400
  // pixels wide, keeps the run short; the estimate samples a grid of at
  // most 65,536 pixels whatever the size.
  int shrink = 1;
  while (header->Xsize / (shrink * 2) >= 1200 && shrink < 8) shrink *= 2;
  g_object_unref(header);
  VipsImage* decoded = nullptr;
  if (vips_jpegload(path.c_str(), &decoded, "shrink", shrink, nullptr)) {
    vips_error_clear();
    return photo;
  }
  // Black-and-white photos as RGB, and any alpha left out.
  VipsImage* rgb = nullptr;
  int failed;
  // A single band is repeated three times, which gives R = G = B; otherwise the first three bands
  // are taken, so a fourth is dropped.
  if (decoded->Bands == 1) {
    VipsImage* bands[3] = {decoded, decoded, decoded};
    failed = vips_bandjoin(bands, &rgb, 3, nullptr);
  } else {
    failed = vips_extract_band(decoded, &rgb, 0, "n", 3, nullptr);
  }
  // The joined or extracted image keeps its own reference to its input, so this one can go now.
  // Releasing it before the test covers the failure path as well.
  g_object_unref(decoded);
  if (failed) {
    vips_error_clear();
    return photo;
  }
  size_t size = 0;
  // libvips works lazily, so this call is what runs the pipeline, and damage further into a file
  // may only show here as null. The size test also holds the samples to one byte each: 16-bit ones
  // would give twice the expected size.
  auto* memory = static_cast<uint8_t*>(vips_image_write_to_memory(rgb, &size));
  if (memory && size == size_t(rgb->Xsize) * rgb->Ysize * 3) {
    photo.width = rgb->Xsize;
    photo.height = rgb->Ysize;
    photo.rgb.assign(memory, memory + size);
  }
  // The buffer belongs to the caller and comes from GLib's allocator, hence g_free, which accepts
  // null; photo.rgb already has its own copy.
  g_free(memory);
  g_object_unref(rgb);
  return photo;
}
