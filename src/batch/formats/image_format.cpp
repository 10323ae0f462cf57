// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/formats/image_format.h"

#include <cctype>
#include <cstring>

// Sorts files by their leading bytes and, where those say nothing, by name. detect_format returns
// one format for a signature it knows; gimp_may_read tries a wider table of signatures, then the
// shape of a PCX header, then the name's extension; format_extension turns a format into an
// extension and falls back on the input's own for UNKNOWN. The functions share no state.
ImageFormat detect_format(const unsigned char* head, size_t size) {
  const auto starts = [&](const char* magic, size_t length, size_t offset = 0) {
    // The size is tested first, so a short head fails to match instead of being read past its end;
    // "WEBP" at offset 8 needs 12 bytes.
    return size >= offset + length && std::memcmp(head + offset, magic, length) == 0;
  };
  if (starts("\x89PNG\r\n\x1a\n", 8)) return ImageFormat::PNG;
  if (starts("\xff\xd8\xff", 3)) return ImageFormat::JPEG;
  if (starts("GIF87a", 6) || starts("GIF89a", 6)) return ImageFormat::GIF;
  if (starts("II*\0", 4) || starts("MM\0*", 4)) return ImageFormat::TIFF;
  if (starts("BM", 2)) return ImageFormat::BMP;
  if (starts("RIFF", 4) && starts("WEBP", 4, 8)) return ImageFormat::WEBP;
  if (starts("gimp xcf", 8)) return ImageFormat::XCF;
  return ImageFormat::UNKNOWN;
}

bool gimp_may_read(const unsigned char* head, size_t size, const std::string& path) {
  const auto starts = [&](const char* magic, size_t length, size_t offset = 0) {
    return size >= offset + length && std::memcmp(head + offset, magic, length) == 0;
  };
  // The lengths are spelled out because some signatures hold NUL bytes, at which strlen would
  // stop.
  static const struct {
    const char* magic;
    size_t length;
    size_t offset;
  } signatures[] = {
      {"gimp xcf", 8, 0},  {"BM", 2, 0},
      {"8BPS", 4, 0},      {"\0\0\1\0", 4, 0},
      {"\0\0\2\0", 4, 0},  {"/* XPM */", 9, 0},
      {"\x01\xda", 2, 0},  {"\x59\xa6\x6a\x95", 4, 0},
      {"jP  ", 4, 4},      {"\xff\x4f\xff\x51", 4, 0},
      {"ftyp", 4, 4},      {"%PDF", 4, 0},
      {"SIMPLE  =", 9, 0}, {"DDS ", 4, 0},
  };
  for (const auto& signature : signatures)
    if (starts(signature.magic, signature.length, signature.offset)) return true;
  // PCX: the maker byte, a version from 0 to 5, run-length coding 0 or 1.
  if (size >= 3 && head[0] == 0x0a && head[1] <= 5 && head[2] <= 1) return true;
  // This is the last dot of the whole path: "a.b/c" gives "b/c", which matches none of the four
  // names.
  const size_t dot = path.find_last_of('.');
  std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return extension == "tga" || extension == "icb" || extension == "vda" || extension == "vst";
}

std::string format_extension(ImageFormat format, const std::string& input_path) {
  switch (format) {
    case ImageFormat::PNG:
      return "png";
    case ImageFormat::JPEG:
      return "jpg";
    case ImageFormat::GIF:
      return "gif";
    case ImageFormat::TIFF:
      return "tif";
    case ImageFormat::BMP:
      return "bmp";
    case ImageFormat::WEBP:
      return "webp";
    case ImageFormat::XCF:
      return "xcf";
    case ImageFormat::UNKNOWN:
      break;
  }
  // The name's own extension; a leading dot starts a name, not an extension.
  const size_t slash = input_path.find_last_of('/');
  const std::string base = slash == std::string::npos ? input_path : input_path.substr(slash + 1);
  const size_t dot = base.find_last_of('.');
  // `ext` keeps its dot, so the loop below starts at 1: "a/photo.Cr2" gives ".Cr2" and then "cr2",
  // while ".png" gives "".
  const std::string ext = dot == std::string::npos || dot == 0 ? "" : base.substr(dot);
  std::string clean;
  // The limit of 16 counts the characters kept, not those skipped.
  for (size_t i = 1; i < ext.size() && clean.size() < 16; ++i)
    if (std::isalnum(static_cast<unsigned char>(ext[i])))
      clean += static_cast<char>(std::tolower(static_cast<unsigned char>(ext[i])));
  return clean;
}
