// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/run/naming.h"

#include <cctype>
#include <cstdio>
#include <cstring>

ImageFormat detect_format(const unsigned char* head, size_t size) {
  const auto starts = [&](const char* magic, size_t length, size_t offset = 0) {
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
  const size_t dot = path.find_last_of('.');
  std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return extension == "tga" || extension == "icb" || extension == "vda" || extension == "vst";
}

namespace {

// Split "dir/name.ext" into "dir/", "name" and ".ext"; a leading dot starts
// a name, not an extension.
void split(const std::string& path, std::string* dir, std::string* stem, std::string* ext) {
  const size_t slash = path.find_last_of('/');
  *dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = base.find_last_of('.');
  if (dot == std::string::npos || dot == 0) {
    *stem = base;
    ext->clear();
  } else {
    *stem = base.substr(0, dot);
    *ext = base.substr(dot);
  }
}

}  // namespace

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
  std::string dir, stem, ext;
  split(input_path, &dir, &stem, &ext);
  std::string clean;
  for (size_t i = 1; i < ext.size() && clean.size() < 16; ++i)
    if (std::isalnum(static_cast<unsigned char>(ext[i])))
      clean += static_cast<char>(std::tolower(static_cast<unsigned char>(ext[i])));
  return clean;
}

std::string output_path(const std::string& input, const BatchOptions& options,
                        const std::string& subfolder) {
  if (options.in_place) return input;
  std::string dir, stem, ext;
  split(input, &dir, &stem, &ext);
  if (!options.output_dir.empty()) {
    dir = options.output_dir;
    if (dir.back() != '/') dir += '/';
    dir += subfolder;
  }
  return dir + stem + options.suffix + ext;
}

std::string printable(const std::string& name) {
  std::string out;
  const auto escape = [&out](unsigned char c) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", c);
    out += text;
  };
  for (size_t i = 0; i < name.size();) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7f) {
      escape(c);
      ++i;
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // Accept well-formed UTF-8 sequences whole; escape anything else.
    const size_t length = c >= 0xf0 && c < 0xf5   ? 4
                          : c >= 0xe0 && c < 0xf0 ? 3
                          : c >= 0xc2 && c < 0xe0 ? 2
                                                  : 0;
    bool valid = length > 0 && i + length <= name.size();
    for (size_t k = 1; valid && k < length; ++k)
      valid = (static_cast<unsigned char>(name[i + k]) & 0xc0) == 0x80;
    if (valid) {
      out += name.substr(i, length);
      i += length;
    } else {
      escape(c);
      ++i;
    }
  }
  return out;
}
