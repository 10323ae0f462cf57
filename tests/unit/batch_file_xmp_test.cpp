// SPDX-License-Identifier: GPL-3.0-or-later
// Our settings spliced into finished JPEG and PNG files: libvips, which
// checks the files on its own, still decodes the same pixels, and finds our
// settings in the XMP it reads, beside what the packet held before.
#include <gtest/gtest.h>
#include <vips/vips.h>

#include <string>

#include "batch/formats/file_xmp.h"
#include "batch/record/xmp_record.h"
#include "batch/formats/tiff_xmp.h"

namespace {

const TemperatureVals SETTINGS = {0.45, 40, 3};
const char THEIRS[] = "dc:format=\"image/x-test\"";

bool vips_started() {
  static const bool started = VIPS_INIT("batch-unit-tests") == 0;
  return started;
}

// A small picture saved by libvips as `suffix` (".png", ".jpg"), with
// `xmp` as its XMP when not empty.
std::string saved(const char* suffix, const std::string& xmp) {
  unsigned char pixels[6 * 4 * 3];
  for (size_t i = 0; i < sizeof pixels; ++i) pixels[i] = static_cast<unsigned char>(i * 37 + 11);
  VipsImage* image =
      vips_image_new_from_memory_copy(pixels, sizeof pixels, 6, 4, 3, VIPS_FORMAT_UCHAR);
  if (!xmp.empty()) vips_image_set_blob_copy(image, VIPS_META_XMP_NAME, xmp.data(), xmp.size());
  void* buffer = nullptr;
  size_t size = 0;
  const int failed = vips_image_write_to_buffer(image, suffix, &buffer, &size, nullptr);
  g_object_unref(image);
  if (failed) return "";
  std::string bytes(static_cast<const char*>(buffer), size);
  g_free(buffer);
  return bytes;
}

struct Read {
  bool decoded = false;
  std::string pixels, xmp;
};

// What libvips reads from `bytes`: the pixels, decoded in full, and the XMP.
Read read_back(const std::string& bytes) {
  Read read;
  VipsImage* image =
      vips_image_new_from_buffer(bytes.data(), bytes.size(), "", "fail", TRUE, nullptr);
  if (!image) {
    vips_error_clear();
    return read;
  }
  size_t size = 0;
  void* memory = vips_image_write_to_memory(image, &size);
  read.decoded = memory != nullptr;
  if (memory) read.pixels.assign(static_cast<const char*>(memory), size);
  g_free(memory);
  const void* data = nullptr;
  size_t length = 0;
  if (vips_image_get_typeof(image, VIPS_META_XMP_NAME) &&
      vips_image_get_blob(image, VIPS_META_XMP_NAME, &data, &length) == 0)
    read.xmp.assign(static_cast<const char*>(data), length);
  g_object_unref(image);
  vips_error_clear();
  return read;
}

std::string their_packet() {
  return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
         "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
         "rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" " +
         std::string(THEIRS) + "/></rdf:RDF></x:xmpmeta>";
}

using Splice = std::string (*)(const std::string&, const std::string&);
using Find = std::string (*)(const std::string&);

// `in_place`: the packet is replaced where it was (JPEG, PNG); a TIFF's
// directory moves to the end instead, the old one left unused.
void check_splice(const char* suffix, Splice splice, Find find, bool in_place) {
  ASSERT_TRUE(vips_started());
  for (const std::string& existing : {std::string(), their_packet()}) {
    const std::string file = saved(suffix, existing);
    ASSERT_FALSE(file.empty()) << suffix;
    const Read before = read_back(file);
    ASSERT_TRUE(before.decoded) << suffix;
    std::string packet;
    ASSERT_TRUE(xmp_with_settings(find(file), SETTINGS, &packet)) << suffix;
    const std::string tagged = splice(file, packet);
    ASSERT_FALSE(tagged.empty()) << suffix;
    const Read after = read_back(tagged);
    EXPECT_TRUE(after.decoded) << suffix;
    EXPECT_EQ(after.pixels, before.pixels) << suffix;
    TemperatureVals read = DEFAULT_VALS;
    EXPECT_TRUE(settings_in_xmp(after.xmp, &read)) << suffix << ": " << after.xmp;
    EXPECT_TRUE(same_settings(read, SETTINGS)) << suffix;
    EXPECT_EQ(find(tagged), packet) << suffix;
    if (!existing.empty()) {
      EXPECT_NE(after.xmp.find(THEIRS), std::string::npos) << suffix << ": " << after.xmp;
    }
    // Tagged again: the one packet replaced, not a second one added.
    const std::string twice = splice(tagged, packet);
    if (in_place) {
      EXPECT_EQ(twice.size(), tagged.size()) << suffix;
    }
    const Read again = read_back(twice);
    EXPECT_EQ(again.pixels, before.pixels) << suffix;
    EXPECT_EQ(again.xmp, after.xmp) << suffix;
    EXPECT_EQ(find(twice), packet) << suffix;
  }
}

TEST(BatchFileXmp, JpegGainsAnXmpSegmentAndKeepsItsPixels) {
  check_splice(".jpg", jpeg_with_xmp, xmp_in_jpeg, true);
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) ++count;
  return count;
}

// XMP after a comment, not among the segments right after SOI: merged
// where it is, not joined by a second XMP segment.
TEST(BatchFileXmp, JpegXmpFurtherOnIsMergedWhereItIs) {
  ASSERT_TRUE(vips_started());
  const std::string plain = saved(".jpg", "");
  ASSERT_GT(plain.size(), 6u);
  const size_t after_app0 = 4 + (size_t(static_cast<unsigned char>(plain[4])) << 8 |
                                 static_cast<unsigned char>(plain[5]));
  const std::string header("http://ns.adobe.com/xap/1.0/\0", 29);
  const std::string theirs = their_packet();
  const size_t length = 2 + header.size() + theirs.size();
  const std::string file = plain.substr(0, after_app0) + std::string("\xff\xfe\x00\x04hi", 6) +
                           "\xff\xe1" + char(length >> 8) + char(length & 0xff) + header + theirs +
                           plain.substr(after_app0);
  EXPECT_EQ(xmp_in_jpeg(file), theirs);
  std::string packet;
  ASSERT_TRUE(xmp_with_settings(xmp_in_jpeg(file), SETTINGS, &packet));
  const std::string tagged = jpeg_with_xmp(file, packet);
  EXPECT_EQ(occurrences(tagged, header), 1u);
  const Read read = read_back(tagged);
  EXPECT_EQ(read.pixels, read_back(plain).pixels);
  TemperatureVals settings = DEFAULT_VALS;
  EXPECT_TRUE(settings_in_xmp(read.xmp, &settings)) << read.xmp;
  EXPECT_NE(read.xmp.find(THEIRS), std::string::npos) << read.xmp;
}

TEST(BatchFileXmp, PngGainsAnXmpChunkAndKeepsItsPixels) {
  check_splice(".png", png_with_xmp, xmp_in_png, true);
}

TEST(BatchFileXmp, TiffGainsAnXmpTagAndKeepsItsPixels) {
  check_splice(".tif", tiff_with_xmp, xmp_in_tiff, false);
}

TEST(BatchFileXmp, WhatIsNotTheFormatIsRefused) {
  EXPECT_EQ(jpeg_with_xmp("\x89PNG\r\n\x1a\n", "<x/>"), "");
  EXPECT_EQ(png_with_xmp(std::string("\xff\xd8\xff\xe0", 4), "<x/>"), "");
  EXPECT_EQ(png_with_xmp("short", "<x/>"), "");
  EXPECT_EQ(jpeg_with_xmp(std::string("\xff\xd8\xff\xdb\x00\x02", 6), std::string(70000, 'x')), "")
      << "a packet too long for one segment";
  EXPECT_EQ(xmp_in_jpeg("not a jpeg"), "");
  EXPECT_EQ(xmp_in_png("not a png"), "");
  EXPECT_EQ(tiff_with_xmp(std::string("II+\0\x08\0\0\0", 8), "<x:xmpmeta/>"), "") << "BigTIFF";
  EXPECT_EQ(tiff_with_xmp(std::string("MM\0*\0\0\xff\xff", 8), "<x:xmpmeta/>"), "")
      << "a directory past the end";
}

}  // namespace
