// SPDX-License-Identifier: GPL-3.0-or-later
// The input's XMP survives whole on the libvips route, in every place a
// format keeps it: a JPEG packet near the segment's size, a JPEG's extended
// XMP, a GIF's extension, a PNG text chunk after the image data. Inputs are
// built here byte by byte as the formats describe them, and results read
// with ExifTool, a reader of its own. A record rewritten by ExifTool is
// still found and replaced.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch_support.h"

namespace {

const std::string BATCH = QUORVANT_BATCH_PATH;
const char EXTENSION_HEADER[] = "http://ns.adobe.com/xmp/extension/";

std::string big_endian(size_t value, int bytes) {
  std::string out;
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) out += char((value >> shift) & 0xff);
  return out;
}

// An XMP packet whose dc:description is `description`, and whose packet
// names `guid` as its extended part when it is not empty.
std::string packet_with(const std::string& description, const std::string& guid = "",
                        bool wrapper = true) {
  const std::string body =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
      "xmlns:xmpNote=\"http://ns.adobe.com/xmp/note/\"" +
      (guid.empty() ? std::string() : " xmpNote:HasExtendedXMP=\"" + guid + "\"") +
      "><dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" + description +
      "</rdf:li></rdf:Alt></dc:description></rdf:Description></rdf:RDF></x:xmpmeta>";
  return wrapper ? "<?xpacket begin=\"\xef\xbb\xbf\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>" + body +
                       "<?xpacket end=\"w\"?>"
                 : body;
}

// `packet` with `size` bytes of the padding writers put before its end.
std::string padded(const std::string& packet, size_t size) {
  const size_t end = packet.rfind("<?xpacket end=");
  std::string padding;
  while (padding.size() + 101 <= size) padding += std::string(100, ' ') + "\n";
  return packet.substr(0, end) + padding + packet.substr(end);
}

std::string app1(const std::string& data) {
  return "\xff\xe1" + big_endian(data.size() + 2, 2) + data;
}

// A JPEG made by libvips, with `segments` right after its SOI.
std::string jpeg_with(const std::string& path, const std::string& segments) {
  vips_write(picture(64, 48, 3, 5), path);
  const std::string plain = slurp(path);
  write_bytes(path, plain.substr(0, 2) + segments + plain.substr(2));
  return path;
}

std::string uppercase_md5(const std::string& data) {
  gchar* md5 = g_compute_checksum_for_data(
      G_CHECKSUM_MD5, reinterpret_cast<const guchar*>(data.data()), data.size());
  std::string text = md5;
  g_free(md5);
  for (char& c : text) c = char(g_ascii_toupper(c));
  return text;
}

// The extended part in portions of at most 60,000 bytes, as Adobe's rules
// for XMP in files lay them out.
std::string extension_segments(const std::string& extended) {
  const std::string guid = uppercase_md5(extended);
  std::string segments;
  for (size_t offset = 0; offset < extended.size(); offset += 60000)
    segments += app1(std::string(EXTENSION_HEADER, sizeof EXTENSION_HEADER) + guid +
                     big_endian(extended.size(), 4) + big_endian(offset, 4) +
                     extended.substr(offset, 60000));
  return segments;
}

class Metadata : public ::testing::Test {
 protected:
  void SetUp() override { dir = make_temp_dir("quorvant-metadata-test"); }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // One tag as ExifTool reads it from the file.
  std::string tag(const std::string& path, const std::string& name) {
    const CommandRun run =
        run_command({"/usr/bin/env", "exiftool", "-s3", "-" + name, path}, {}, dir);
    return run.output.substr(0, run.output.find_last_not_of('\n') + 1);
  }

  // The command twice: the result made, then left alone.
  void adjust_twice(const std::string& input) {
    const CommandRun first =
        run_command({BATCH, "-t", "0.3", "-o", dir + "/out", input}, NO_GIMP, dir);
    EXPECT_EQ(first.exit_status, 0) << first.output << first.errors;
    const CommandRun again =
        run_command({BATCH, "-t", "0.3", "-o", dir + "/out", input}, NO_GIMP, dir);
    EXPECT_EQ(again.exit_status, 0) << again.output;
    EXPECT_TRUE(contains(again.output, "is there already")) << again.output;
  }

  std::string dir;
};

TEST_F(Metadata, JpegXmpOfAnySizeSurvivesWhole) {
  const std::string marker = "written-by-another-tool";
  const std::string large(58000, 'x');
  const std::string extended = packet_with(std::string(150000, 'y') + marker, "", false);
  const struct {
    std::string name, segments, description;
  } cases[] = {
      // 59,900 bytes: above what libvips writes, within one segment.
      {"large.jpg",
       app1(std::string("http://ns.adobe.com/xap/1.0/\0", 29) +
            packet_with(large + std::string(59900 - packet_with(large).size(), 'z') + marker)),
       large + std::string(59900 - packet_with(large).size(), 'z') + marker},
      // A packet that fills its segment but for the padding left for growing
      // in place, which makes room for the record.
      {"padded.jpg",
       app1(std::string("http://ns.adobe.com/xap/1.0/\0", 29) +
            padded(packet_with(std::string(63400 - packet_with("").size(), 'w') + marker), 2000)),
       std::string(63400 - packet_with("").size(), 'w') + marker},
      // One that has room only for the note that names an extended part:
      // the record goes there.
      {"nearly-full.jpg",
       app1(std::string("http://ns.adobe.com/xap/1.0/\0", 29) +
            packet_with(std::string(65300 - packet_with("").size(), 'v') + marker)),
       std::string(65300 - packet_with("").size(), 'v') + marker},
      // An extended part of 150 KB in three segments.
      {"extended.jpg",
       app1(std::string("http://ns.adobe.com/xap/1.0/\0", 29) +
            packet_with("main", uppercase_md5(extended))) +
           extension_segments(extended),
       std::string(150000, 'y') + marker},
  };
  for (const auto& c : cases) {
    const std::string input = jpeg_with(dir + "/" + c.name, c.segments);
    // Compared whole, but not printed: the texts are long.
    ASSERT_TRUE(tag(input, "XMP-dc:Description") == c.description) << c.name << ": the fixture";
    adjust_twice(input);
    const std::string result = dir + "/out/" + c.name;
    EXPECT_TRUE(tag(result, "XMP-dc:Description") == c.description)
        << c.name << ": " << tag(result, "XMP-dc:Description").size() << " bytes of "
        << c.description.size() << " kept";
    EXPECT_EQ(tag(result, "XMP-quorvant:Temperature"), "0.3") << c.name;
  }
}

// A packet that fills its segment to the last byte leaves no room for the
// record, nor for the note that would name an extended part: the file fails
// with the reason, and no result is made that would lose its XMP.
TEST_F(Metadata, AJpegWhoseXmpCannotTakeTheRecordFails) {
  const std::string packet = packet_with(std::string(65480 - packet_with("").size(), 'u'));
  const std::string input = jpeg_with(
      dir + "/full.jpg", app1(std::string("http://ns.adobe.com/xap/1.0/\0", 29) + packet));
  const CommandRun run = run_command({BATCH, "-t", "0.3", "-o", dir + "/out", input}, NO_GIMP, dir);
  EXPECT_EQ(run.exit_status, 1) << run.output;
  EXPECT_TRUE(contains(line_of(run.output, input), "FAILED: its XMP metadata cannot be kept"))
      << run.output;
  EXPECT_FALSE(exists(dir + "/out/full.jpg"));
}

TEST_F(Metadata, GifAndLatePngXmpSurviveWhole) {
  const std::string marker = "kept-from-the-input";
  const std::string packet = packet_with(marker);
  // A GIF's XMP extension: the raw packet, then the 258-byte magic trailer.
  std::string trailer(1, '\x01');
  for (int value = 255; value >= 0; --value) trailer += char(value);
  trailer += '\0';
  vips_write(picture(40, 30, 3, 6), dir + "/a.gif");
  const std::string gif = slurp(dir + "/a.gif");
  const size_t table = (gif[10] & 0x80) ? 3u << ((gif[10] & 7) + 1) : 0;
  write_bytes(dir + "/a.gif", gif.substr(0, 13 + table) + "\x21\xff\x0bXMP DataXMP" + packet +
                                  trailer + gif.substr(13 + table));
  // A PNG whose iTXt XMP chunk comes after its image data, before IEND.
  vips_write(picture(40, 30, 3, 7), dir + "/a.png");
  const std::string png = slurp(dir + "/a.png");
  write_bytes(dir + "/a.png",
              png.substr(0, png.size() - 12) +
                  png_chunk("iTXt", std::string("XML:com.adobe.xmp\0\0\0\0\0", 22) + packet) +
                  png.substr(png.size() - 12));
  for (const char* name : {"a.gif", "a.png"}) {
    ASSERT_EQ(tag(dir + "/" + name, "XMP-dc:Description"), marker) << name << ": the fixture";
    adjust_twice(dir + "/" + name);
    EXPECT_EQ(tag(dir + "/out/" + name, "XMP-dc:Description"), marker) << name;
    EXPECT_EQ(tag(dir + "/out/" + name, "XMP-quorvant:Temperature"), "0.3") << name;
  }
}

// ExifTool rewrites a packet its own way (our record as elements, its own
// layout); adjusted again with other settings, the result holds the new
// record alone, and the same command after that finds it done.
TEST_F(Metadata, ARecordRewrittenByExifToolIsReplaced) {
  vips_write(picture(40, 30, 3, 8), dir + "/a.jpg");
  ASSERT_EQ(run_command({BATCH, "-t", "0.3", dir + "/a.jpg"}, NO_GIMP, dir).exit_status, 0);
  const std::string first = dir + "/a-temperature.jpg";
  ASSERT_EQ(run_command(
                {"/usr/bin/env", "exiftool", "-overwrite_original", "-XMP-dc:Title=edited", first},
                {}, dir)
                .exit_status,
            0);
  const std::vector<std::string> again = {BATCH, "-t", "0.5", "--again", first};
  const CommandRun second = run_command(again, NO_GIMP, dir);
  EXPECT_EQ(second.exit_status, 0) << second.output;
  const CommandRun third = run_command(again, NO_GIMP, dir);
  EXPECT_EQ(third.exit_status, 0) << third.output;
  EXPECT_TRUE(contains(third.output, "is there already")) << third.output;
  const std::string result = dir + "/a-temperature-temperature.jpg";
  EXPECT_EQ(tag(result, "XMP-quorvant:Temperature"), "0.5");
  EXPECT_EQ(tag(result, "XMP-dc:Title"), "edited");
  const CommandRun all = run_command({"/usr/bin/env", "exiftool", "-b", "-XMP", result}, {}, dir);
  EXPECT_EQ(all.output.find("0.3"), std::string::npos) << "the old record stayed: " << all.output;
}

}  // namespace
