// SPDX-License-Identifier: GPL-3.0-or-later
// A JPEG from a Debian package, decoded by djpeg (libjpeg's own tool, so not
// by the code under test) into packed 8-bit RGB, grey photos too.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

struct JpegPhoto {
  int width = 0, height = 0;  // 0 when the file is missing or undecodable
  std::vector<uint8_t> rgb;
};

// At 1/scale of its size (1, 2, 4 or 8), through a PPM in `scratch`.
inline JpegPhoto decode_jpeg(const std::string& jpeg, const std::string& scratch, int scale = 1) {
  JpegPhoto photo;
  if (!std::ifstream(jpeg)) return photo;
  const std::string ppm = scratch + "/photo.ppm";
  const std::string command =
      "djpeg -rgb -scale 1/" + std::to_string(scale) + " -pnm '" + jpeg + "' > '" + ppm + "'";
  if (std::system(command.c_str()) != 0) return photo;
  std::ifstream in(ppm, std::ios::binary);
  std::string magic;
  int depth = 0;
  in >> magic >> photo.width >> photo.height >> depth;
  in.get();
  if (magic != "P6" || depth != 255) return JpegPhoto{};
  photo.rgb.resize(size_t(photo.width) * size_t(photo.height) * 3);
  in.read(reinterpret_cast<char*>(photo.rgb.data()), std::streamsize(photo.rgb.size()));
  return photo;
}
