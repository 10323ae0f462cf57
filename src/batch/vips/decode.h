// SPDX-License-Identifier: GPL-3.0-or-later
// A file decoded as the adjustment receives it: GIMP's JPEG decode, RGB,
// with the pixel limit checked again on the file as it is opened now.
#pragma once

#include <vips/vips.h>

#include <string>

#include "batch/vips/probe.h"

// A new image, or nullptr with *why set. A decoder's message about damaged
// data found later, while the pipeline runs, goes to *decode_error, which
// must outlive the image.
VipsImage* decoded_rgb(const std::string& path, const Probe& probe, std::string* decode_error,
                       std::string* why, int* width = nullptr, int* height = nullptr);

// Decodes every pixel (as the adjustment would), so damage is found before
// GIMP is given the file; true when it decodes without a complaint.
bool verify_decodes(const std::string& path, const Probe& probe, std::string* why);
