// SPDX-License-Identifier: GPL-3.0-or-later
// Our settings spliced into finished JPEG and PNG files: libvips, which
// checks the files on its own, still decodes the same pixels, and finds our
// settings in the XMP it reads, beside what the packet held before.
#include <gtest/gtest.h>
#include <vips/vips.h>

#include <string>

#include "batch/formats/byte_source.h"
#include "batch/formats/file_xmp.h"
#include "batch/record/xmp_record.h"

namespace {

const TemperatureVals SETTINGS = {0.45, 40, 3};

ResultRecord record_of(const TemperatureVals& settings) {
  ResultRecord record;
  record.settings = settings;
  return record;
}

// `file` with `packet` as its XMP, "" when the writer refuses it.
std::string with_xmp(ImageFormat format, const std::string& file, const std::string& packet) {
  FileXmp xmp;
  xmp.packet = packet;
  std::string out, why;
  return file_with_xmp(format, file, xmp, &out, &why) ? out : "";
}

std::string xmp_of(ImageFormat format, const std::string& file) {
  return read_file_xmp(format, memory_source(file)).packet;
}

bool carries(const std::string& packet, const TemperatureVals& settings) {
  ResultRecord read;
  return record_in_xmp(packet, &read) && same_settings(read.settings, settings);
}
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

// `in_place`: the packet is replaced where it was (JPEG, PNG); a TIFF's
// directory moves to the end instead, the old one left unused.
void check_splice(const char* suffix, ImageFormat format, bool in_place) {
  const auto splice = [format](const std::string& file, const std::string& packet) {
    return with_xmp(format, file, packet);
  };
  const auto find = [format](const std::string& file) { return xmp_of(format, file); };
  ASSERT_TRUE(vips_started());
  for (const std::string& existing : {std::string(), their_packet()}) {
    const std::string file = saved(suffix, existing);
    ASSERT_FALSE(file.empty()) << suffix;
    const Read before = read_back(file);
    ASSERT_TRUE(before.decoded) << suffix;
    std::string packet;
    ASSERT_TRUE(xmp_with_record(find(file), record_of(SETTINGS), &packet)) << suffix;
    const std::string tagged = splice(file, packet);
    ASSERT_FALSE(tagged.empty()) << suffix;
    const Read after = read_back(tagged);
    EXPECT_TRUE(after.decoded) << suffix;
    EXPECT_EQ(after.pixels, before.pixels) << suffix;
    EXPECT_TRUE(carries(after.xmp, SETTINGS)) << suffix << ": " << after.xmp;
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
  check_splice(".jpg", ImageFormat::JPEG, true);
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
  EXPECT_EQ(xmp_of(ImageFormat::JPEG, file), theirs);
  std::string packet;
  ASSERT_TRUE(xmp_with_record(xmp_of(ImageFormat::JPEG, file), record_of(SETTINGS), &packet));
  const std::string tagged = with_xmp(ImageFormat::JPEG, file, packet);
  EXPECT_EQ(occurrences(tagged, header), 1u);
  const Read read = read_back(tagged);
  EXPECT_EQ(read.pixels, read_back(plain).pixels);
  EXPECT_TRUE(carries(read.xmp, SETTINGS)) << read.xmp;
  EXPECT_NE(read.xmp.find(THEIRS), std::string::npos) << read.xmp;
}

TEST(BatchFileXmp, PngGainsAnXmpChunkAndKeepsItsPixels) {
  check_splice(".png", ImageFormat::PNG, true);
}

TEST(BatchFileXmp, TiffGainsAnXmpTagAndKeepsItsPixels) {
  check_splice(".tif", ImageFormat::TIFF, false);
  check_splice(".tif[bigtiff]", ImageFormat::TIFF, false);
}

// A WebP as libvips writes it without metadata is a simple file: it becomes
// an extended one to hold the packet.
TEST(BatchFileXmp, WebpGainsAnXmpChunkAndKeepsItsPixels) {
  check_splice(".webp[lossless]", ImageFormat::WEBP, true);
}

TEST(BatchFileXmp, WhatIsNotTheFormatIsRefused) {
  EXPECT_EQ(with_xmp(ImageFormat::JPEG, "\x89PNG\r\n\x1a\n", "<x/>"), "");
  EXPECT_EQ(with_xmp(ImageFormat::PNG, std::string("\xff\xd8\xff\xe0", 4), "<x/>"), "");
  EXPECT_EQ(with_xmp(ImageFormat::PNG, "short", "<x/>"), "");
  EXPECT_EQ(with_xmp(ImageFormat::JPEG, std::string("\xff\xd8\xff\xdb\x00\x02", 6),
                     std::string(70000, 'x')),
            "")
      << "a packet too long for one segment";
  EXPECT_EQ(xmp_of(ImageFormat::JPEG, "not a jpeg"), "");
  EXPECT_EQ(xmp_of(ImageFormat::PNG, "not a png"), "");
  EXPECT_EQ(with_xmp(ImageFormat::TIFF, std::string("II+\0\x08\0\0\0", 8), "<x:xmpmeta/>"), "")
      << "a BigTIFF header cut short";
  EXPECT_EQ(with_xmp(ImageFormat::TIFF, std::string("MM\0*\0\0\xff\xff", 8), "<x:xmpmeta/>"), "")
      << "a directory past the end";
  EXPECT_EQ(with_xmp(ImageFormat::WEBP, "RIFF\x04\0\0\0WEBP", "<x/>"), "") << "no chunks";
  EXPECT_EQ(with_xmp(ImageFormat::GIF, "GIF89a", "<x/>"), "") << "cut short";
}

}  // namespace
