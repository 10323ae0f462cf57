// SPDX-License-Identifier: GPL-3.0-or-later
// What every part of the libvips route shares: one reference to an image
// that drops itself, and libvips' reason for a failure.
#pragma once

#include <vips/vips.h>

#include <string>

struct ImageRef {
  VipsImage* image = nullptr;
  ImageRef() = default;
  explicit ImageRef(VipsImage* owned) : image(owned) {}
  ImageRef(const ImageRef&) = delete;
  ImageRef& operator=(const ImageRef&) = delete;
  ~ImageRef() {
    if (image) g_object_unref(image);
  }
};

// The file opened for one pass from top to bottom, failing on any warning.
VipsImage* open_streamed(const std::string& path);

// vips' error text is one buffer for the whole process; read and clear it
// together. Its first line is the cause; later ones are the stages that
// gave up because of it ("unable to write to target").
std::string vips_reason(const char* otherwise = "libvips stopped without saying why");

// A decoder's own message (libjpeg's warning about damaged data) when there
// is one, else libvips' reason.
std::string failure_text(const std::string& decode_error);
