// SPDX-License-Identifier: GPL-3.0-or-later
// The photos the Auto measurements use, from Debian's wallpaper packages,
// decoded by libvips at 1200 to 2400 pixels wide (or their own width where
// smaller).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class PhotoKind {
  Balanced,   // something grey in it, and its own estimate within a few levels
  OwnColour,  // something grey in it, but a colour of its own (water, sky, sunset)
  OneColour,  // mostly one colour: sky, water, moss, forest, leaves, flowers
};

struct PhotoEntry {
  const char* name;
  const char* package;
  const char* path;
  PhotoKind kind;
  const char* what;
};

const std::vector<PhotoEntry>& photo_entries();

struct Photo {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // packed R'G'B'
};

// Empty where the file is missing or cannot be read.
Photo load_photo(const std::string& path);
