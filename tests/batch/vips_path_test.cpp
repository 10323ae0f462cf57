// SPDX-License-Identifier: GPL-3.0-or-later
// The batch command's libvips path, without GIMP: results against the pure
// transform of an independent decode, GIMP's JPEG decode against djpeg's
// float IDCT, metadata, damaged and hostile inputs, result names claimed
// atomically, --in-place, and signals.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vips/vips.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "auto_cases.h"
#include "batch/formats/file_xmp.h"
#include "batch/record/read_record.h"
#include "batch/record/xmp_record.h"
#include "batch/vips/jpeg_float_decode.h"
#include "batch_support.h"
#include "neutral_search.h"

namespace {

const TemperatureVals SETTINGS = {0.37, 52, 7};
const std::string BATCH = QUORVANT_BATCH_PATH;

// Puts the binary and the SETTINGS options first, so a caller passes just further options and
// files. Tests that need other settings, or --auto, which refuses -t and -a, build their arguments
// from BATCH instead.
std::vector<std::string> command(std::vector<std::string> rest) {
  std::vector<std::string> args = {BATCH, "-t", "0.37", "-a", "52", "-e", "7"};
  args.insert(args.end(), rest.begin(), rest.end());
  return args;
}

// A few kilobytes that claim 100000 x 100000 RGB pixels.
std::string png_bomb() {
  // Width and height come first, high byte first: 100000 is 0x000186a0, written as 00 01 86 a0.
  std::string header;
  for (uint32_t v : {100000u, 100000u})
    for (int s = 24; s >= 0; s -= 8) header += char((v >> s) & 0xff);
  // Bit depth 8, colour type 2 (RGB), then zero for compression, filter and interlace. The
  // explicit length 5 is needed because a plain C string would end at the first zero byte and keep
  // two.
  header += std::string("\x08\x02\x00\x00\x00", 5);
  // One row is a filter byte and 100000 x 3 colour bytes, 300001 in all. Just 20 of the 100000
  // rows are present, about 6 MB of zeros, which deflate shrinks to a few kilobytes.
  std::string rows(300001 * 20, '\0');
  // compressBound gives the worst case to allocate. compress2 then sets `size` to what it really
  // wrote, and the resize below cuts the unused tail off.
  uLongf size = compressBound(uLong(rows.size()));
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
            reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size()), 9);
  packed.resize(size);
  return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header) +
         png_chunk("IDAT", packed) + png_chunk("IEND", "");
}

// Gives each test a temporary folder of its own, removed afterwards with all that is in it; links
// are removed, not followed. `out` is just a path at first: the command makes the folder, and a
// test that needs it beforehand calls mkdir. Most tests also use `dir` as the command's scratch
// folder, so the files holding its output lie among the pictures.
class VipsPath : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir("quorvant-vips-test");
    out = dir + "/out";
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string dir, out;
};

// One run adjusts all eight files with three jobs. Each result must then match, byte for byte, the
// transform computed here from a separate decode of the same input.
TEST_F(VipsPath, LosslessResultsEqualThePureTransformOfTheDecodedInput) {
  // PNG and TIFF, RGB and RGBA (transparent pixels with colour), gray and
  // gray + alpha, an indexed PNG; odd sizes so strips and regions end
  // mid-way; one large enough for several vips threads.
  struct Case {
    std::string name;
    Pixels pixels;
    std::string options;
    // Gray becomes RGB and gray with alpha becomes RGBA, so 1 band gives 3 and 2 bands give 4.
    int result_bands;
  } cases[] = {
      {"rgb.png", picture(101, 67, 3, 1), "", 3},
      {"rgba.png", picture(77, 45, 4, 2), "", 4},
      {"rgb.tif", picture(640, 481, 3, 3), "", 3},
      {"rgba.tif", picture(33, 20, 4, 4), "", 4},
      {"gray.png", picture(40, 30, 1, 5), "", 3},
      {"gray-alpha.png", picture(41, 31, 2, 6), "", 4},
      {"indexed.png", picture(50, 20, 3, 7), "[palette,colours=12]", 3},
      {"big.png", picture(1500, 1100, 3, 8), "", 3},
  };
  std::vector<std::string> args = {"-o", out, "-j", "3"};
  for (const Case& c : cases) {
    vips_write(c.pixels, dir + "/" + c.name, c.options);
    args.push_back(dir + "/" + c.name);
  }
  const CommandRun run = run_command(command(args), NO_GIMP, dir);
  ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
  // 40 x 30 is 1200 pixels, or 0.0012 MP, which the line shows as 0.0.
  EXPECT_TRUE(contains(run.output, "gray.png: 40 x 30, 0.0 MP, ")) << run.output;
  EXPECT_TRUE(contains(run.output, "(converted from gray to RGB)")) << run.output;
  EXPECT_TRUE(contains(run.output, "(converted from indexed to RGB)")) << run.output;
  EXPECT_TRUE(contains(run.output, "8 of 8 files done, 0 failed")) << run.output;
  for (const Case& c : cases) {
    // The expectation starts from the written file, not from c.pixels: saving with a palette of 12
    // colours has already changed the pixels of indexed.png.
    Pixels in = vips_decode(dir + "/" + c.name);
    // GIMP's gray to RGB conversion repeats the gray value.
    if (in.bands <= 2) {
      // Adding two bands turns 1 into 3 and 2 into 4. The loop steps one input pixel at a time, so
      // a gray and alpha pair g, a becomes g, g, g, a.
      Pixels rgb{in.width, in.height, in.bands + 2, {}};
      for (size_t i = 0; i < in.bytes.size(); i += size_t(in.bands)) {
        rgb.bytes.insert(rgb.bytes.end(), 3, in.bytes[i]);
        if (in.bands == 2) rgb.bytes.push_back(in.bytes[i + 1]);
      }
      in = rgb;
    }
    const Pixels result = vips_decode(out + "/" + c.name);
    EXPECT_EQ(result.bands, c.result_bands) << c.name;
    // Comparing inside EXPECT_TRUE keeps a failure message down to the file's name instead of a
    // dump of pixel bytes.
    EXPECT_TRUE(result.bytes == transformed(in, SETTINGS).bytes) << c.name;
  }
  expect_no_partials(out);
}

// GIMP 2.10, 3.0 and 3.2 decode JPEG with libjpeg's float IDCT and fancy
// upsampling, which djpeg -dct float reproduces; the integer IDCT that
// libvips' own loader uses differs on some pixels.
TEST_F(VipsPath, JpegDecodeIsTheFloatIdct) {
  // Both sides are odd, so the halved colour planes do not divide evenly and the upsampling at the
  // right and bottom edges is tested too.
  const Pixels photo = picture(333, 251, 3, 11);
  const std::string ppm = dir + "/photo.ppm";
  // cjpeg reads PPM, which stores the pixels without loss, so each JPEG below is made from the
  // same source.
  vips_write(photo, ppm);
  struct Case {
    const char* name;
    // 2x2 halves the colour planes in both directions, 2x1 in width only; the two take different
    // upsampling paths. The third case has the coefficients arrive in several scans.
    const char* cjpeg;
  } cases[] = {{"420.jpg", "-sample 2x2"},
               {"422.jpg", "-sample 2x1"},
               {"progressive.jpg", "-sample 2x2 -progressive"}};
  for (const Case& c : cases) {
    const std::string path = dir + "/" + c.name;
    ASSERT_EQ(run_shell(std::string("cjpeg -quality 85 ") + c.cjpeg + " -outfile " +
                        shell_quote(path) + " " + shell_quote(ppm)),
              0);
    // The image opened here is handed to jpeg_float_image and stays referenced until the pixels
    // have been written out. Both images are released by this test.
    VipsImage* header =
        vips_image_new_from_file(path.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    ASSERT_NE(header, nullptr);
    std::string why, decode_error;
    VipsImage* image = jpeg_float_image(path, header, &why, &decode_error);
    ASSERT_NE(image, nullptr) << why;
    size_t size = 0;
    // libvips computes pixels when they are asked for, so a decoding failure may show first at
    // this call. The buffer returned belongs to the caller, hence the copy into a vector before
    // g_free.
    void* memory = vips_image_write_to_memory(image, &size);
    ASSERT_NE(memory, nullptr) << vips_error_buffer();
    const std::vector<unsigned char> ours(static_cast<unsigned char*>(memory),
                                          static_cast<unsigned char*>(memory) + size);
    g_free(memory);
    g_object_unref(image);
    g_object_unref(header);
    EXPECT_TRUE(ours == djpeg_float(path).bytes) << c.name;
    // The counter-check: were libvips' own decode equal as well, the match above would not tell
    // the two IDCTs apart.
    EXPECT_FALSE(ours == vips_decode(path).bytes)
        << c.name << ": the integer IDCT should differ somewhere, or this test shows nothing";
  }
}

// The result, decoded by GIMP's decoder, equals the pure transform of the
// input (decoded the same way) encoded the way GIMP's export encodes it.
TEST_F(VipsPath, JpegResultIsTheTransformEncodedLikeGimp) {
  // The input has its colour planes subsampled while the expected file is encoded 4:4:4, so a
  // result that kept the input's subsampling would not match.
  const std::string input = dir + "/photo.jpg";
  vips_write(picture(257, 190, 3, 12), input, "[Q=92,subsample_mode=on]");
  const CommandRun run = run_command(command({"-o", out, "-q", "90", input}), NO_GIMP, dir);
  ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
  const std::string expected = dir + "/expected.jpg";
  // The quality 90 must equal the -q 90 given to the command. Both files are decoded by djpeg
  // before the comparison, so differences outside the pixels, such as the metadata added to the
  // result, do not count.
  cjpeg_like_gimp(transformed(djpeg_float(input), SETTINGS), expected, 90);
  EXPECT_TRUE(djpeg_float(out + "/photo.jpg").bytes == djpeg_float(expected).bytes);
}

// How the input was compressed is how its result is: lossless WebP stays
// lossless and exact, lossy stays lossy; a TIFF keeps its compression (as
// ImageMagick reads it back) and does not grow past the uncompressed size.
TEST_F(VipsPath, KeepsHowTheInputWasCompressed) {
  // Saved once as PNG, from which ImageMagick makes every input, so the lossless WebP must still
  // hold exactly these pixels.
  const Pixels pixels = picture(160, 120, 3, 46);
  vips_write(pixels, dir + "/base.png");
  const std::string base = shell_quote(dir + "/base.png");
  struct Case {
    std::string name, convert_options, compression;  // compression: ImageMagick's name
    std::string writer = "";                         // ImageMagick's coder, when not the name's
  };
  const std::vector<Case> cases = {
      {"lossless.webp", "-define webp:lossless=true", ""},
      {"lossy.webp", "-quality 80", ""},
      {"none.tif", "-compress none", "None"},
      {"lzw.tif", "-compress lzw -define tiff:predictor=2", "LZW"},
      {"zip.tif", "-compress zip", "Zip"},
      {"packbits.tif", "-compress rle", "RLE"},
      {"jpeg.tif", "-compress jpeg -quality 85", "JPEG"},
      {"motorola.tif", "-compress zip -define tiff:endian=msb", "Zip"},
      {"big.tif", "-compress lzw", "LZW", "TIFF64:"},
  };
  std::vector<std::string> args = {"-o", out};
  for (const Case& c : cases) {
    // The coder prefix is quoted together with the path, as in TIFF64:/folder/big.tif, because
    // ImageMagick takes the two as one argument.
    ASSERT_EQ(run_shell("convert " + base + " " + c.convert_options + " " +
                        shell_quote(c.writer + dir + "/" + c.name)),
              0);
    args.push_back(dir + "/" + c.name);
  }
  const CommandRun run = run_command(command(args), NO_GIMP, dir);
  ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
  // Asks ImageMagick for the name of the compression by way of id.txt, which each call overwrites;
  // the text is read back before the next call.
  const auto identify = [&](const std::string& path) {
    run_shell("identify -format %C " + shell_quote(path) + " > " + shell_quote(dir + "/id.txt"));
    return slurp(dir + "/id.txt");
  };
  for (const Case& c : cases) {
    const std::string result = out + "/" + c.name;
    // A WebP names its image chunk near the start: at byte 12 in the simple layout, or at byte 30
    // after an extended header, which a file with metadata has. Both lie within 64 bytes.
    const std::string head = slurp(result).substr(0, 64);
    if (c.name == "lossless.webp") {
      EXPECT_NE(head.find("VP8L"), std::string::npos) << "not lossless";
      EXPECT_EQ(vips_decode(result).bytes, transformed(pixels, SETTINGS).bytes);
    } else if (c.name == "lossy.webp") {
      // The space is part of the tag: lossy data is "VP8 ", lossless is "VP8L" and the extended
      // header is "VP8X".
      EXPECT_NE(head.find("VP8 "), std::string::npos) << "not lossy";
    } else {
      // The first check compares the result with its input, the second with the name the case
      // asked for. Without the second, a convert that ignored the option would go unnoticed, since
      // both files could then agree on the wrong compression.
      EXPECT_EQ(identify(result), identify(dir + "/" + c.name)) << c.name;
      EXPECT_EQ(identify(result), c.compression) << c.name;
      // The bare pixels take 57600 bytes and 4096 are allowed for headers and tags, so the bound
      // is 61696 even for none.tif.
      EXPECT_LT(slurp(result).size(), 160u * 120u * 3u + 4096u) << c.name;
      // JPEG inside a TIFF loses detail when the result is encoded again, so an exact comparison
      // fits just the other compressions.
      if (c.compression != "JPEG") {
        EXPECT_EQ(vips_decode(result).bytes,
                  transformed(vips_decode(dir + "/" + c.name), SETTINGS).bytes)
            << c.name;
      }
    }
  }
}

// Builds one JPEG with a profile, XMP, an orientation and an EXIF artist, copies it to PNG and
// TIFF, and checks that the results still carry them. The settings must appear in the XMP as well,
// without pushing out what was there.
TEST_F(VipsPath, KeepsExifXmpIccAndOrientation) {
  const Pixels pixels = picture(64, 48, 3, 13);
  const std::string xmp =
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/"
      "22-rdf-syntax-ns#\"><rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
      "dc:format=\"quorvant-test\"/></rdf:RDF></x:xmpmeta>";
  {
    VipsImage* image = vips_image_new_from_memory_copy(pixels.bytes.data(), pixels.bytes.size(), 64,
                                                       48, 3, VIPS_FORMAT_UCHAR);
    VipsImage* tagged = nullptr;
    // Pixels taken from memory carry no statement of their colour space, so a copy is marked sRGB.
    // The copy holds its own reference to the source, which can be released at once.
    vips_copy(image, &tagged, "interpretation", VIPS_INTERPRETATION_sRGB, nullptr);
    g_object_unref(image);
    // The pointer from vips_blob_get lies inside the blob. vips_image_set_blob_copy duplicates the
    // bytes, which is why the blob may be released right after it.
    VipsBlob* profile = nullptr;
    ASSERT_EQ(vips_profile_load("p3", &profile, nullptr), 0);
    size_t length = 0;
    const void* data = vips_blob_get(profile, &length);
    vips_image_set_blob_copy(tagged, VIPS_META_ICC_NAME, data, length);
    vips_area_unref(VIPS_AREA(profile));
    vips_image_set_blob_copy(tagged, VIPS_META_XMP_NAME, xmp.data(), xmp.size());
    // Orientation 6 asks a viewer to turn the picture by 90 degrees. A result that had been turned
    // would be 48 wide, which the check for a width of 64 below would catch.
    vips_image_set_int(tagged, VIPS_META_ORIENTATION, 6);
    vips_image_set_string(tagged, "exif-ifd0-Artist", "Quorvant Test");
    ASSERT_EQ(vips_image_write_to_file(tagged, (dir + "/meta.jpg").c_str(), nullptr), 0)
        << vips_error_buffer();
    g_object_unref(tagged);
  }
  // The same EXIF block, XMP and profile in the other formats.
  for (const char* name : {"meta.png", "meta.tif"})
    vips_transcode(dir + "/meta.jpg", dir + "/" + name);
  const CommandRun run = run_command(
      command({"-o", out, dir + "/meta.jpg", dir + "/meta.png", dir + "/meta.tif"}), NO_GIMP, dir);
  ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
  for (const char* name : {"meta.jpg", "meta.png", "meta.tif"}) {
    VipsImage* in = vips_image_new_from_file((dir + "/" + name).c_str(), nullptr);
    VipsImage* result = vips_image_new_from_file((out + "/" + name).c_str(), nullptr);
    ASSERT_NE(result, nullptr) << name;
    // The pointers fetched into these belong to the images, so both images are released only after
    // the last comparison.
    const void *a = nullptr, *b = nullptr;
    size_t la = 0, lb = 0;
    ASSERT_EQ(vips_image_get_blob(in, VIPS_META_ICC_NAME, &a, &la), 0) << name;
    ASSERT_EQ(vips_image_get_blob(result, VIPS_META_ICC_NAME, &b, &lb), 0) << name;
    EXPECT_TRUE(la == lb && std::memcmp(a, b, la) == 0) << name << ": the ICC profile";
    // The input's XMP is kept, and the settings are added beside it.
    ASSERT_EQ(vips_image_get_blob(result, VIPS_META_XMP_NAME, &b, &lb), 0) << name;
    // Built with its length because a blob need not end in a zero byte.
    const std::string result_xmp(static_cast<const char*>(b), lb);
    EXPECT_TRUE(contains(result_xmp, "dc:format=\"quorvant-test\"")) << name << result_xmp;
    EXPECT_TRUE(contains(result_xmp, "xmlns:quorvant=\"http://ns.quorvant.org/temperature/1.0/\""))
        << name << result_xmp;
    EXPECT_TRUE(contains(result_xmp,
                         "quorvant:temperature=\"0.37\" quorvant:angle=\"52\" "
                         "quorvant:exposure=\"7\""))
        << name << result_xmp;
    int orientation = 0;
    EXPECT_EQ(vips_image_get_int(result, VIPS_META_ORIENTATION, &orientation), 0) << name;
    EXPECT_EQ(orientation, 6) << name << ": the tag stays, the pixels stay as stored";
    EXPECT_EQ(result->Xsize, 64) << name;
    if (std::string(name) != "meta.tif") {
      const char* artist = nullptr;
      // libvips returns an EXIF string with its type and size after the value, so the artist is
      // searched for in the text and not compared whole.
      EXPECT_EQ(vips_image_get_string(result, "exif-ifd0-Artist", &artist), 0) << name;
      EXPECT_TRUE(artist && contains(artist, "Quorvant Test")) << name;
    }
    g_object_unref(in);
    g_object_unref(result);
  }
}

TEST_F(VipsPath, BadInputsFailWithTheirReasonAndLeaveNoResult) {
  const Pixels pixels = picture(300, 200, 3, 14);
  vips_write(pixels, dir + "/whole.png");
  vips_write(pixels, dir + "/whole.jpg");
  const std::string png = slurp(dir + "/whole.png"), jpg = slurp(dir + "/whole.jpg");
  write_bytes(dir + "/half.png", png.substr(0, png.size() / 2));
  // Small enough that the cut falls where libvips 8.14 only warns.
  vips_write(picture(19, 13, 4, 16), dir + "/small.png");
  const std::string small = slurp(dir + "/small.png");
  write_bytes(dir + "/small-half.png", small.substr(0, small.size() / 2));
  write_bytes(dir + "/cut.jpg", jpg.substr(0, 400));
  write_bytes(dir + "/half.jpg", jpg.substr(0, jpg.size() / 2));
  write_bytes(dir + "/bomb.png", png_bomb());
  write_bytes(dir + "/empty.png", "");
  write_bytes(dir + "/notes.txt", "not an image\n");
  write_bytes(dir + "/notes.jpg", "not an image either\n");
  write_bytes(dir + "/layers.xcf", std::string("gimp xcf v011\0\0\0\x10", 17));
  mkdir((dir + "/folder.png").c_str(), 0755);
  vips_write_signed16(dir + "/whole.png", dir + "/signed16.tif");
  vips_transcode(dir + "/whole.jpg", dir + "/cmyk.jpg", VIPS_INTERPRETATION_CMYK);
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"half.png", "FAILED: damaged: "},
      {"small-half.png", "FAILED: damaged: "},
      {"cut.jpg", "FAILED: libvips: "},
      {"half.jpg", "FAILED: damaged: "},
      {"bomb.png",
       "FAILED: it is 100000 x 100000, 10000 MP, above the limit of 500 MP "
       "(--max-megapixels raises it)"},
      {"empty.png", "FAILED: it is empty (0 bytes)"},
      {"notes.txt", "FAILED: not an image: neither libvips nor GIMP knows its first bytes"},
      {"notes.jpg", "FAILED: not an image: neither libvips nor GIMP knows its first bytes"},
      // ImageMagick's loader, where libvips has it, takes XCF too; either way
      // the file is GIMP's (the end of its line is checked below).
      {"layers.xcf", "FAILED: "},
      {"folder.png", "FAILED: it is a folder (-r/--recursive adjusts the images in it)"},
      {"missing.png", "FAILED: cannot read it: No such file or directory"},
      {"signed16.tif", "FAILED: its channels are signed integers"},
      {"cmyk.jpg", "FAILED: CMYK images are not supported"},
  };
  std::vector<std::string> args = {"-o", out};
  for (const auto& c : cases) args.push_back(dir + "/" + c.name);
  args.push_back(dir + "/whole.png");
  const auto start = std::chrono::steady_clock::now();
  const CommandRun run = run_command(command(args), NO_GIMP, dir);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(run.exit_status, 1) << run.output << run.errors;
  for (const auto& c : cases) {
    EXPECT_TRUE(contains(run.output, std::string(c.name) + ": " + c.reason)) << c.name << "\n"
                                                                             << run.output;
    EXPECT_FALSE(exists(out + "/" + c.name)) << c.name << ": a failed file left a result";
  }
  const size_t xcf_line = run.output.find("layers.xcf: FAILED: ");
  ASSERT_NE(xcf_line, std::string::npos) << run.output;
  EXPECT_TRUE(contains(run.output.substr(xcf_line, run.output.find('\n', xcf_line) - xcf_line),
                       ", and GIMP, which might, is not installed"))
      << run.output;
  EXPECT_TRUE(contains(run.output, "1 of 14 files done, 13 failed")) << run.output;
  EXPECT_TRUE(exists(out + "/whole.png"));
  EXPECT_LT(seconds, 60.0) << "the bomb was decoded";
  expect_no_partials(out);
}

// Checks three things in turn: a file already in the output folder survives and its input fails,
// two runs racing for the same names never both make one, and --overwrite replaces the file after
// all.
TEST_F(VipsPath, NeverReplacesAFileItDidNotCreate) {
  for (int i = 0; i < 12; ++i)
    vips_write(picture(300, 200, 3, 20u + unsigned(i)), dir + "/p" + std::to_string(i) + ".png");
  mkdir(out.c_str(), 0755);
  // Not an image at all, so it cannot pass for the result of an earlier run, which would be
  // skipped and not failed.
  write_bytes(out + "/p0.png", "the user's own file");
  std::vector<std::string> args = {"-o", out};
  for (int i = 0; i < 12; ++i) args.push_back(dir + "/p" + std::to_string(i) + ".png");
  const CommandRun first = run_command(command(args), NO_GIMP, dir);
  EXPECT_EQ(first.exit_status, 1) << first.output;
  EXPECT_TRUE(contains(
      first.output, "p0.png: FAILED: " + out + "/p0.png already exists (--overwrite replaces it)"))
      << first.output;
  EXPECT_EQ(slurp(out + "/p0.png"), "the user's own file");

  // Two runs at once into one folder: every name is claimed by exactly one.
  const std::string other = dir + "/both";
  mkdir(other.c_str(), 0755);
  // args[1] is the value after -o, so the folder has to stay second in the list for this
  // replacement to work.
  args[1] = other;
  // Each run needs a scratch folder of its own; in a shared one both would write their output to
  // the same files.
  const std::string scratch_a = dir + "/a", scratch_b = dir + "/b";
  mkdir(scratch_a.c_str(), 0755);
  mkdir(scratch_b.c_str(), 0755);
  // Both are started before either is waited for, so that they compete for the names.
  CommandRun a = start_command(command(args), NO_GIMP, scratch_a);
  CommandRun b = start_command(command(args), NO_GIMP, scratch_b);
  wait_command(&a);
  wait_command(&b);
  // A finished file's line has an arrow before the result's name. The arrows of both outputs are
  // added up, so a split of 7 and 5 is as good as 12 and 0; more than 12 would mean that a name
  // was made twice.
  size_t done = 0;
  for (const CommandRun* r : {&a, &b})
    for (size_t at = 0; (at = r->output.find("-> ", at)) != std::string::npos; ++at) ++done;
  EXPECT_EQ(done, 12u) << a.output << b.output;
  for (const CommandRun* r : {&a, &b}) {
    // A run that lost a name may still end with 0, as a finished result with the same settings
    // counts as skipped. If it does fail, the reason must be the existing file.
    if (r->exit_status != 0) {
      EXPECT_TRUE(contains(r->output, "--overwrite")) << r->output;
    }
  }
  expect_no_partials(other);

  const CommandRun forced =
      run_command(command({"--overwrite", "-o", out, dir + "/p0.png"}), NO_GIMP, dir);
  EXPECT_EQ(forced.exit_status, 0) << forced.output;
  EXPECT_EQ(vips_decode(out + "/p0.png").bytes,
            transformed(vips_decode(dir + "/p0.png"), SETTINGS).bytes);
}

TEST_F(VipsPath, InPlaceFollowsLinksAndKeepsTheMode) {
  const Pixels pixels = picture(90, 70, 3, 30);
  vips_write(pixels, dir + "/photo.png");
  // Read-only on purpose: replacing a file by a rename needs write permission on the folder, not
  // on the file, and the new file must be given this mode again.
  chmod((dir + "/photo.png").c_str(), 0444);
  ASSERT_EQ(symlink("photo.png", (dir + "/link.png").c_str()), 0);
  const CommandRun run = run_command(command({"--in-place", dir + "/link.png"}), NO_GIMP, dir);
  ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
  struct stat info;
  // lstat describes the link itself, while stat below goes through it to the photo.
  ASSERT_EQ(lstat((dir + "/link.png").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced by a file";
  ASSERT_EQ(stat((dir + "/photo.png").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0444u);
  EXPECT_EQ(vips_decode(dir + "/photo.png").bytes, transformed(pixels, SETTINGS).bytes);
  // The folder checked is `dir`, since in-place work puts its partial result beside the picture.
  expect_no_partials(dir);
}

TEST_F(VipsPath, OutputFolderThatCannotBeMadeIsFoundFirst) {
  vips_write(picture(10, 10, 3, 31), dir + "/p.png");
  // A plain file stands where a parent folder is needed, so the folder below it cannot be made
  // whatever the user's rights. The empty standard output shows that no picture was begun.
  write_bytes(dir + "/file", "x");
  const CommandRun run =
      run_command(command({"-o", dir + "/file/sub", dir + "/p.png"}), NO_GIMP, dir);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_TRUE(contains(run.errors, "cannot make the output folder")) << run.errors;
  EXPECT_EQ(run.output, "");
}

// For three signals in turn, interrupts a run once its first result is reported. The exit status,
// the summary's count and the files in the folder must then agree.
TEST_F(VipsPath, SignalsLeaveOnlyWholeResultsAndASummary) {
  const int count = 24;
  std::vector<std::string> args = {"-o", out, "-j", "1"};
  // A large picture with alpha and a single job keep the batch busy long after its first result,
  // so the signal lands in the middle.
  vips_write(picture(1600, 1200, 4, 40), dir + "/p0.png");
  for (int i = 0; i < count; ++i) {
    const std::string name = dir + "/p" + std::to_string(i) + ".png";
    if (i > 0) {
      // A hard link gives another name for the same data, so 24 inputs need just one picture to be
      // encoded. p0.png is the original and is left out.
      ASSERT_EQ(link((dir + "/p0.png").c_str(), name.c_str()), 0);
    }
    args.push_back(name);
  }
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    // Results of the round before would be skipped and would spoil the count of files in the
    // folder.
    std::filesystem::remove_all(out);
    CommandRun run = start_command(command(args), NO_GIMP, dir);
    // Wait for the first result, then interrupt.
    for (int i = 0; i < 400 && !contains(slurp(dir + "/stdout.txt"), "->"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    kill(run.pid, signal_number);
    wait_command(&run);
    // SIGHUP, SIGINT and SIGTERM are 1, 2 and 15, giving 129, 130 and 143.
    EXPECT_EQ(run.exit_status, 128 + signal_number) << run.output;
    // sigabbrev_np is a glibc function that leaves out the prefix: SIGTERM gives "TERM", so SIG is
    // put before it.
    EXPECT_TRUE(contains(run.output, std::string("Stopped by SIG") + sigabbrev_np(signal_number)))
        << run.output;
    const std::vector<std::string> names = folder_names(out);
    EXPECT_LT(names.size(), size_t(count)) << "the signal came too late to show anything";
    // Each file counted as done must be in the folder and nothing else may be, so a stray partial
    // result would upset this number too.
    EXPECT_TRUE(contains(run.output, std::to_string(names.size()) + " of 24 files done"))
        << run.output;
    for (const std::string& name : names) {
      if (name.find(".quorvant-partial") != std::string::npos) continue;
      EXPECT_EQ(vips_decode(out + "/" + name).height, 1200) << name;
    }
    expect_no_partials(out);
  }
}

// Read through `| head -n 2`: the closed pipe stops the batch as a signal
// does, with the summary on standard error, whole results and no partials.
TEST_F(VipsPath, AClosedPipeStopsTheBatchCleanly) {
  const int count = 200;
  std::vector<std::string> args = {"-o", out, "-j", "2"};
  vips_write(picture(400, 300, 3, 42), dir + "/p0.png");
  for (int i = 0; i < count; ++i) {
    const std::string name = dir + "/p" + std::to_string(i) + ".png";
    if (i > 0) {
      ASSERT_EQ(link((dir + "/p0.png").c_str(), name.c_str()), 0);
    }
    args.push_back(name);
  }
  // The variable is set by an assignment in front of the command word, since the shell starts the
  // command here and not run_command.
  std::string line = "QUORVANT_GIMP_CONSOLE=/nonexistent";
  for (const std::string& word : command(args)) line += " " + shell_quote(word);
  // A pipeline reports the status of head, so the subshell writes the batch's own status to a
  // file. That echo does not go through the pipe, and so it still works after head has left.
  run_shell("(" + line + " 2>" + shell_quote(dir + "/errors.txt") + "; echo $? >" +
            shell_quote(dir + "/status.txt") + ") | head -n 2 >" + shell_quote(dir + "/head.txt"));
  // SIGPIPE is 13, so the file holds 141.
  EXPECT_EQ(slurp(dir + "/status.txt"), std::to_string(128 + SIGPIPE) + "\n");
  const std::string errors = slurp(dir + "/errors.txt");
  const std::vector<std::string> names = folder_names(out);
  EXPECT_LT(names.size(), size_t(count)) << "the pipe closed too late to show anything";
  EXPECT_TRUE(contains(errors, "Stopped by SIGPIPE: standard output was closed; " +
                                   std::to_string(names.size()) + " of 200 files done"))
      << errors;
  for (const std::string& name : names) {
    if (name.find(".quorvant-partial") != std::string::npos) continue;
    EXPECT_EQ(vips_decode(out + "/" + name).height, 300) << name;
  }
  expect_no_partials(out);
}

// A run killed outright (SIGKILL, a crash) leaves its partial results; the
// next run into that folder removes them, and nothing else: not a partial
// another run is writing (a batch held stopped), not a file of the user's
// with a partial's name, nor a hard link of one, nor a link or another name.
TEST_F(VipsPath, TheNextRunRemovesPartialsAKilledRunLeft) {
  vips_write(picture(4000, 3000, 3, 44), dir + "/big.png");
  vips_write(picture(20, 10, 3, 45), dir + "/small.png");
  ASSERT_EQ(link((dir + "/big.png").c_str(), (dir + "/big2.png").c_str()), 0);
  // The partial of a run that starts writing, as the next name to appear.
  const auto partial_of = [&](CommandRun* run, const std::vector<std::string>& known) {
    std::string found;
    for (int i = 0; i < 10000 && found.empty(); ++i) {
      for (const std::string& name : folder_names(out))
        if (name.rfind(".quorvant-partial-", 0) == 0 &&
            std::find(known.begin(), known.end(), name) == known.end())
          found = name;
      if (found.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(found.empty()) << "no partial appeared for " << run->pid;
    return found;
  };
  // A loaded machine may let a run finish between the partial's showing
  // and the signal: then its result goes and a new run is caught.
  const auto caught = [&](const std::string& input, int signal,
                          const std::vector<std::string>& known, CommandRun* run) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      *run = start_command(command({"-o", out, dir + "/" + input}), NO_GIMP, dir);
      const std::string name = partial_of(run, known);
      kill(run->pid, signal);
      if (signal == SIGKILL) wait_command(run);
      struct stat there {};
      if (!name.empty() && lstat((out + "/" + name).c_str(), &there) == 0) return name;
      if (signal != SIGKILL) {
        kill(run->pid, SIGKILL);
        wait_command(run);
      }
      unlink((out + "/" + input).c_str());
    }
    ADD_FAILURE() << "every run of " << input << " finished before it was caught";
    return std::string();
  };
  // The live one first: a run starting after the kill would itself take
  // away the killed run's partial, once a second has passed since it was
  // written.
  CommandRun killed, held;
  const std::string live = caught("big2.png", SIGSTOP, {}, &held);
  const std::string left = caught("big.png", SIGKILL, {live}, &killed);
  ASSERT_FALSE(left.empty() || live.empty());

  const timespec an_hour_ago[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  const auto age = [&](const std::string& name) {
    ASSERT_EQ(utimensat(AT_FDCWD, (out + "/" + name).c_str(), an_hour_ago, AT_SYMLINK_NOFOLLOW), 0);
  };
  age(left);
  age(live);
  // The user's own files, named as partials were named before, one a hard
  // link of a photo.
  write_bytes(out + "/.quorvant-partial-Mine01", "someone's file");
  age(".quorvant-partial-Mine01");
  ASSERT_EQ(link((dir + "/small.png").c_str(), (out + "/.quorvant-partial-Photo1").c_str()), 0);
  age(".quorvant-partial-Photo1");
  write_bytes(out + "/.quorvant-partial-notes.txt", "someone's notes");
  age(".quorvant-partial-notes.txt");
  ASSERT_EQ(symlink("../small.png", (out + "/.quorvant-partial-Link01").c_str()), 0);

  const CommandRun next = run_command(command({"-o", out, dir + "/small.png"}), NO_GIMP, dir);
  kill(held.pid, SIGKILL);
  wait_command(&held);
  EXPECT_EQ(next.exit_status, 0) << next.output << next.errors;
  std::vector<std::string> names = folder_names(out);
  std::sort(names.begin(), names.end());
  std::vector<std::string> kept = {".quorvant-partial-Link01",
                                   ".quorvant-partial-Mine01",
                                   ".quorvant-partial-Photo1",
                                   ".quorvant-partial-notes.txt",
                                   live,
                                   "small.png"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(names, kept);
  EXPECT_TRUE(slurp(out + "/.quorvant-partial-Photo1") == slurp(dir + "/small.png"));
}

// The pixel limit and the size on the line are those of the file as it is
// decoded, not as it was when the batch began: two files replaced while the
// batch works on others, one by a picture above the limit.
TEST_F(VipsPath, TheLimitAndTheSizeAreTheDecodedFiles) {
  // 0.64 MP, below the limit of 1 MP. Thirty of these with one job keep the batch busy while the
  // last two files are exchanged.
  vips_write(picture(800, 800, 3, 47), dir + "/p0.png");
  std::vector<std::string> args = {"-o", out, "-j", "1", "--max-megapixels", "1"};
  for (int i = 0; i < 30; ++i) {
    const std::string name = dir + "/p" + std::to_string(i) + ".png";
    if (i > 0) {
      ASSERT_EQ(link((dir + "/p0.png").c_str(), name.c_str()), 0);
    }
    args.push_back(name);
  }
  vips_write(picture(100, 100, 3, 48), dir + "/grows.png");
  vips_write(picture(100, 100, 3, 49), dir + "/changes.png");
  vips_write(picture(1200, 1000, 3, 50), dir + "/big.png");
  vips_write(picture(900, 900, 3, 51), dir + "/other.png");
  args.insert(args.end(), {dir + "/grows.png", dir + "/changes.png"});
  CommandRun run = start_command(command(args), NO_GIMP, dir);
  // The first numbered line shows that the batch has begun. The two files to be exchanged are last
  // in the list, so they should still be waiting.
  for (int i = 0; i < 5000 && !contains(slurp(dir + "/stdout.txt"), "[1/32]"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // A rename swaps the file in one step, so the command finds either the old picture or the new
  // one, never a half-written file.
  ASSERT_EQ(rename((dir + "/big.png").c_str(), (dir + "/grows.png").c_str()), 0);
  ASSERT_EQ(rename((dir + "/other.png").c_str(), (dir + "/changes.png").c_str()), 0);
  wait_command(&run);
  // The old size on the line would mean that the exchange came too late, and the checks below
  // would then test nothing.
  ASSERT_FALSE(contains(run.output, "grows.png: 100 x 100"))
      << "the batch was done before the files were replaced";
  // 1200 x 1000 is 1.2 MP, which is over the limit although the line rounds it to 1. The 900 x 900
  // of the other file is 0.81 MP and passes.
  EXPECT_TRUE(contains(run.output,
                       "grows.png: FAILED: it is 1200 x 1000, 1 MP, above the limit "
                       "of 1 MP"))
      << run.output;
  EXPECT_TRUE(contains(run.output, "changes.png: 900 x 900, 0.8 MP")) << run.output;
  EXPECT_EQ(vips_decode(out + "/changes.png").width, 900);
}

// An editor saves a new version of the picture (a temporary file renamed
// over its name) while the old one is being adjusted in place: the user's
// new save is kept, and the line says why the file was not adjusted.
TEST_F(VipsPath, InPlaceKeepsASaveMadeMeanwhile) {
  // Large, so that the rename below can happen between the first sight of the partial result and
  // the end of the work.
  vips_write(picture(4000, 3000, 3, 50), dir + "/photo.png");
  const Pixels newer = picture(40, 30, 3, 51);
  vips_write(newer, dir + "/newer.png");
  CommandRun run = start_command(command({"--in-place", dir + "/photo.png"}), NO_GIMP, dir);
  // The partial result shows that the adjustment is under way.
  bool under_way = false;
  for (int i = 0; i < 5000 && !under_way; ++i) {
    for (const std::string& name : folder_names(dir))
      if (name.rfind(".quorvant-partial", 0) == 0) under_way = true;
    if (!under_way) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(under_way);
  ASSERT_EQ(rename((dir + "/newer.png").c_str(), (dir + "/photo.png").c_str()), 0);
  wait_command(&run);
  // The file was not adjusted, so the run counts as failed even though nothing was lost.
  EXPECT_EQ(run.exit_status, 1) << run.output;
  EXPECT_TRUE(contains(run.output,
                       "photo.png changed while it was being adjusted; the new "
                       "version was kept"))
      << run.output;
  // The pixels must be those of the new save as it was written, not transformed.
  EXPECT_EQ(vips_decode(dir + "/photo.png").bytes, newer.bytes);
  expect_no_partials(dir);
}

// A stop signal at any moment of a busy run, many files being started at
// once: no partial result survives it.
TEST_F(VipsPath, NoPartialSurvivesAStopAtAnyMoment) {
  vips_write(picture(160, 120, 3, 52), dir + "/q0.png");
  std::vector<std::string> args = {"-o", out};
  for (int i = 0; i < 800; ++i) {
    const std::string name = dir + "/q" + std::to_string(i) + ".png";
    if (i > 0) {
      ASSERT_EQ(link((dir + "/q0.png").c_str(), name.c_str()), 0);
    }
    args.push_back(name);
  }
  // The delay grows from 60 ms by 17 ms a round to 383 ms in the twentieth, and the two signals
  // take turns, so the stop falls at many different points of the run.
  for (int trial = 0; trial < 20; ++trial) {
    std::filesystem::remove_all(out);
    CommandRun run = start_command(command(args), NO_GIMP, dir);
    std::this_thread::sleep_for(std::chrono::milliseconds(60 + 17 * trial));
    kill(run.pid, trial % 2 ? SIGTERM : SIGINT);
    wait_command(&run);
    expect_no_partials(out);
  }
}

// Killed outright (a crash, the power), --in-place still leaves every input
// either as it was or as its whole result.
TEST_F(VipsPath, InPlaceKilledLeavesEveryInputWhole) {
  const Pixels pixels = picture(1600, 1200, 3, 41);
  std::vector<std::string> args = {"--in-place", "-j", "2"};
  // Each input is written as a file of its own, with the same pixels, so one expected result
  // serves for all sixteen.
  for (int i = 0; i < 16; ++i) {
    const std::string name = dir + "/p" + std::to_string(i) + ".png";
    vips_write(pixels, name);
    args.push_back(name);
  }
  CommandRun run = start_command(command(args), NO_GIMP, dir);
  for (int i = 0; i < 400 && !contains(slurp(dir + "/stdout.txt"), "->"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  kill(run.pid, SIGKILL);
  wait_command(&run);
  // SIGKILL is 9, giving 137. Partial results are not checked here, because a run killed this way
  // cannot remove its own.
  EXPECT_EQ(run.exit_status, 128 + SIGKILL);
  const Pixels after = transformed(pixels, SETTINGS);
  int replaced = 0;
  for (int i = 0; i < 16; ++i) {
    const Pixels now = vips_decode(dir + "/p" + std::to_string(i) + ".png");
    // A half-written picture would equal neither of the two. The flag also counts the replaced
    // files: a bool adds 0 or 1.
    const bool old_one = now.bytes == pixels.bytes, new_one = now.bytes == after.bytes;
    EXPECT_TRUE(old_one || new_one) << "p" << i << ".png is neither the input nor its result";
    replaced += new_one;
  }
  // At least one file replaced and at least one left shows that the kill fell in the middle of the
  // batch.
  EXPECT_GT(replaced, 0);
  EXPECT_LT(replaced, 16) << "the kill came too late to show anything";
}

// The first file is far larger than the six after it. With four jobs the small ones finish
// earlier, yet the lines must still come as 1 to 7.
TEST_F(VipsPath, LinesComeInInputOrderWhateverFinishesFirst) {
  vips_write(picture(2000, 1500, 3, 50), dir + "/slow.png");
  std::vector<std::string> args = {"-o", out, "-j", "4", dir + "/slow.png"};
  for (int i = 0; i < 6; ++i) {
    const std::string name = dir + "/quick" + std::to_string(i) + ".png";
    vips_write(picture(20, 20, 3, 51u + unsigned(i)), name);
    args.push_back(name);
  }
  const CommandRun run = run_command(command(args), NO_GIMP, dir);
  ASSERT_EQ(run.exit_status, 0) << run.output;
  size_t at = 0;
  for (int i = 1; i <= 7; ++i) {
    // The search starts where the last number was found, so a line that came too early would be
    // missed and the test would fail.
    const size_t next = run.output.find("[" + std::to_string(i) + "/7] ", at);
    ASSERT_NE(next, std::string::npos) << run.output;
    at = next;
  }
  EXPECT_EQ(run.errors, "") << "no progress line when stderr is not a terminal";
}

}  // namespace

namespace {

// Follows the file's path on its line. The numbers are those of SETTINGS in the form the command
// prints them.
const char EARLIER_RESULT[] =
    ": skipped: a result of an earlier run (temperature 0.37, angle 52, exposure 7); --again "
    "adjusts it again";

// A folder of photos in the formats that carry the settings, adjusted once.
struct FirstRun {
  // The three lists run in parallel: results[i] is the path made from inputs[i], and
  // result_bytes[i] is its content right after the first run, for comparison after a later one.
  std::vector<std::string> inputs, results;
  std::vector<std::string> result_bytes;
};

// `extra` must be empty or begin with -o and the folder, because its second element is taken as
// the place of the results.
FirstRun adjust_once(const std::string& folder, const std::vector<std::string>& extra) {
  FirstRun first;
  int seed = 60;
  for (const char* name : {"a.png", "b.jpg", "c.tif", "d.webp", "e.gif"}) {
    first.inputs.push_back(folder + "/" + name);
    vips_write(picture(24, 16, 3, unsigned(seed++)), first.inputs.back());
  }
  std::vector<std::string> args = extra;
  args.insert(args.end(), first.inputs.begin(), first.inputs.end());
  const CommandRun run = run_command(command(args), NO_GIMP, folder);
  // EXPECT and not ASSERT, since ASSERT may be used only in functions that return nothing.
  EXPECT_EQ(run.exit_status, 0) << run.output << run.errors;
  const std::string out = extra.empty() ? "" : extra[1];
  for (const std::string& input : first.inputs) {
    const std::string base = input.substr(input.find_last_of('/') + 1);
    // Without an output folder, "-temperature" goes in front of the extension: a.png gives
    // a-temperature.png. The first dot is taken, which suits these names as they have just one.
    const size_t dot = base.find('.');
    first.results.push_back(out.empty() ? folder + "/" + base.substr(0, dot) + "-temperature" +
                                              base.substr(dot)
                                        : out + "/" + base);
    first.result_bytes.push_back(slurp(first.results.back()));
  }
  return first;
}

}  // namespace

// The same command again in the same folder, as `*.png *.jpg ...` gives it
// the results too: every result is known by its XMP, every original by its
// result, nothing is made again and nothing fails.
TEST_F(VipsPath, ASecondRunInPlaceLeavesEverythingAlone) {
  const FirstRun first = adjust_once(dir, {});
  std::vector<std::string> all = folder_names(dir);
  std::sort(all.begin(), all.end());
  std::vector<std::string> args;
  // Leaves out the text files with the command's output, which lie in the same folder. Five
  // originals and five results remain.
  for (const std::string& name : all)
    if (name.find('.') != std::string::npos && name.find(".txt") == std::string::npos)
      args.push_back(dir + "/" + name);
  ASSERT_EQ(args.size(), 10u);
  const CommandRun again = run_command(command(args), NO_GIMP, dir);
  EXPECT_EQ(again.exit_status, 0) << again.output;
  for (size_t i = 0; i < first.inputs.size(); ++i) {
    EXPECT_EQ(line_of(again.output, first.results[i]), first.results[i] + EARLIER_RESULT)
        << again.output;
    EXPECT_EQ(line_of(again.output, first.inputs[i]),
              first.inputs[i] + ": skipped: its result " + first.results[i] +
                  " is there already, made with the same settings")
        << again.output;
    EXPECT_EQ(slurp(first.results[i]), first.result_bytes[i]) << first.results[i];
  }
  EXPECT_TRUE(contains(again.output, "0 of 10 files done, 0 failed, 10 skipped, in "))
      << again.output;
  // Ten pictures and the two files of command output; a result made from a result would be an
  // extra name.
  EXPECT_EQ(folder_names(dir).size(), 10u + 2u) << "a result of a result was made";

  // Other settings: the results are still left alone, and the originals
  // fail, since their results' names are taken by files made otherwise.
  std::vector<std::string> other = {BATCH, "-t", "-0.2"};
  other.insert(other.end(), args.begin(), args.end());
  const CommandRun changed = run_command(other, NO_GIMP, dir);
  EXPECT_EQ(changed.exit_status, 1) << changed.output;
  // The result of a.png would be a-temperature.png, which is itself among the inputs of this
  // command.
  EXPECT_TRUE(contains(line_of(changed.output, first.inputs[0]), "would overwrite an input"))
      << changed.output;
  EXPECT_TRUE(contains(changed.output, "0 of 10 files done, 5 failed, 5 skipped"))
      << changed.output;

  // --again adjusts a result once more: the transform of the transform.
  const CommandRun twice = run_command(command({"--again", first.results[0]}), NO_GIMP, dir);
  EXPECT_EQ(twice.exit_status, 0) << twice.output;
  const Pixels original = vips_decode(first.inputs[0]);
  EXPECT_TRUE(vips_decode(dir + "/a-temperature-temperature.png").bytes ==
              transformed(transformed(original, SETTINGS), SETTINGS).bytes);

  // --in-place twice: the second run knows the file for a result.
  write_bytes(dir + "/mine.jpg", slurp(first.inputs[1]));
  ASSERT_EQ(run_command(command({"--in-place", dir + "/mine.jpg"}), NO_GIMP, dir).exit_status, 0);
  const std::string adjusted = slurp(dir + "/mine.jpg");
  // Proves that the first run changed the file; otherwise the equal bytes after the second would
  // not show that it was left alone.
  EXPECT_NE(adjusted, slurp(first.inputs[1]));
  const CommandRun in_place = run_command(command({"--in-place", dir + "/mine.jpg"}), NO_GIMP, dir);
  EXPECT_EQ(in_place.exit_status, 0) << in_place.output;
  EXPECT_EQ(line_of(in_place.output, dir + "/mine.jpg"), dir + "/mine.jpg" + EARLIER_RESULT);
  EXPECT_EQ(slurp(dir + "/mine.jpg"), adjusted);
}

// Into an output folder: a second run skips what it finds made with the
// same settings, and fails on what it finds made otherwise, older than its
// input, or not made by it at all.
TEST_F(VipsPath, ASecondRunIntoTheOutputFolderSkipsWhatItMade) {
  const FirstRun first = adjust_once(dir, {"-o", out});
  const CommandRun again = run_command(command({"-o", out, dir + "/a.png", dir + "/b.jpg",
                                                dir + "/c.tif", dir + "/d.webp", dir + "/e.gif"}),
                                       NO_GIMP, dir);
  EXPECT_EQ(again.exit_status, 0) << again.output;
  EXPECT_TRUE(contains(again.output, "0 of 5 files done, 0 failed, 5 skipped")) << again.output;
  for (size_t i = 0; i < first.results.size(); ++i)
    EXPECT_EQ(slurp(first.results[i]), first.result_bytes[i]) << first.results[i];

  // a.png replaced by another photo whose time is older than its result's
  // (what cp -p, rsync or unzip give); d.webp only touched; e.gif's result
  // given the record an earlier release wrote, which names no input, and
  // its input touched; b.jpg's result replaced by the user's own file.
  const timespec later[2] = {{0, UTIME_OMIT}, {time(nullptr) + 100, 0}};
  const timespec earlier[2] = {{0, UTIME_OMIT}, {time(nullptr) - 1000, 0}};
  vips_write(picture(24, 16, 3, 99), dir + "/a.png");
  ASSERT_EQ(utimensat(AT_FDCWD, (dir + "/a.png").c_str(), earlier, 0), 0);
  ASSERT_EQ(utimensat(AT_FDCWD, (dir + "/d.webp").c_str(), later, 0), 0);
  FileXmp old_record;
  ResultRecord settings_only;
  settings_only.settings = SETTINGS;
  ASSERT_TRUE(xmp_with_record("", settings_only, &old_record.packet));
  std::string gif = slurp(out + "/e.gif"), why;
  ASSERT_TRUE(file_with_xmp(ImageFormat::GIF, slurp(out + "/e.gif"), old_record, &gif, &why));
  write_bytes(out + "/e.gif", gif);
  ASSERT_EQ(utimensat(AT_FDCWD, (dir + "/e.gif").c_str(), later, 0), 0);
  write_bytes(out + "/b.jpg", slurp(dir + "/b.jpg"));
  const CommandRun touched = run_command(command({"-o", out, dir + "/d.webp"}), NO_GIMP, dir);
  EXPECT_EQ(touched.exit_status, 0) << touched.output;
  EXPECT_TRUE(contains(touched.output, "d.webp is there already")) << touched.output;
  const struct {
    std::vector<std::string> args;
    std::string input, line;
  } cases[] = {
      {{BATCH, "-t", "0.5", "-o", out},
       "c.tif",
       "c.tif: FAILED: " + out +
           "/c.tif already exists, made with other settings (temperature 0.37, angle 52, exposure "
           "7) (--overwrite replaces it)"},
      {command({"-o", out}), "a.png",
       "a.png: FAILED: " + out +
           "/a.png already exists, made from another file than this input (--overwrite replaces "
           "it)"},
      {command({"-o", out}), "e.gif",
       "e.gif: FAILED: " + out +
           "/e.gif already exists, older than its input (--overwrite "
           "replaces it)"},
      {command({"-o", out}), "b.jpg",
       "b.jpg: FAILED: " + out + "/b.jpg already exists (--overwrite replaces it)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back(dir + "/" + c.input);
    const CommandRun run = run_command(args, NO_GIMP, dir);
    EXPECT_EQ(run.exit_status, 1) << run.output;
    EXPECT_EQ(line_of(run.output, dir + "/" + c.input), dir + "/" + c.line) << run.output;
  }
}

// Stopped part-way, then run again: the summary told what was left, and the
// second run does only that, the rest reported as skipped.
TEST_F(VipsPath, AnInterruptedBatchIsFinishedByTheSameCommand) {
  // One job and large pictures make the batch last, and at most one file can be in work when the
  // signal comes.
  const int count = 24;
  std::vector<std::string> args = {"-o", out, "-j", "1"};
  vips_write(picture(1600, 1200, 3, 70), dir + "/p0.png");
  for (int i = 0; i < count; ++i) {
    const std::string name = dir + "/p" + std::to_string(i) + ".png";
    if (i > 0) {
      ASSERT_EQ(link((dir + "/p0.png").c_str(), name.c_str()), 0);
    }
    args.push_back(name);
  }
  CommandRun run = start_command(command(args), NO_GIMP, dir);
  for (int i = 0; i < 400 && !contains(slurp(dir + "/stdout.txt"), "->"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  kill(run.pid, SIGINT);
  wait_command(&run);
  ASSERT_EQ(run.exit_status, 128 + SIGINT) << run.output;
  const size_t at = run.output.find("Stopped by SIGINT: ");
  ASSERT_NE(at, std::string::npos) << run.output;
  size_t done = 0, total = 0, failed = 0, in_work = 0, not_started = 0;
  // "Stopped by SIGINT: " is 19 characters long, so the rest begins with the first number.
  const std::string summary = run.output.substr(at + 19);
  ASSERT_EQ(
      std::sscanf(summary.c_str(), "%zu of %zu files done, %zu failed", &done, &total, &failed), 3)
      << summary;
  const size_t work = summary.find(" stopped while in work");
  // This part may be absent, in which case in_work stays 0. Otherwise the number stands between
  // the last comma before the words and the words themselves: in "0 failed, 1 stopped while in
  // work" it is the 1.
  if (work != std::string::npos)
    in_work = std::stoul(summary.substr(summary.rfind(", ", work) + 2));
  const size_t never = summary.find(" not started");
  ASSERT_NE(never, std::string::npos) << summary;
  not_started = std::stoul(summary.substr(summary.rfind(", ", never) + 2));
  EXPECT_EQ(failed, 0u) << summary;
  EXPECT_LE(in_work, 1u) << summary;
  // Each file must fall into exactly one group: 3 done, 1 in work and 20 not started make 24.
  EXPECT_EQ(done + in_work + not_started, size_t(count)) << summary;
  EXPECT_EQ(folder_names(out).size(), done) << summary;

  const CommandRun rest = run_command(command(args), NO_GIMP, dir);
  EXPECT_EQ(rest.exit_status, 0) << rest.output;
  // The two runs together must account for all 24: after 3 results in the first, the second makes
  // 21 and skips 3.
  EXPECT_TRUE(contains(rest.output, std::to_string(count - int(done)) +
                                        " of 24 files done, 0 "
                                        "failed, " +
                                        std::to_string(done) + " skipped"))
      << rest.output;
  const std::vector<unsigned char> expected =
      transformed(vips_decode(dir + "/p0.png"), SETTINGS).bytes;
  for (int i = 0; i < count; ++i)
    EXPECT_TRUE(vips_decode(out + "/p" + std::to_string(i) + ".png").bytes == expected) << i;
  expect_no_partials(out);
}

// A walk keeps the folder structure under -o, passes over what is not an
// image and counts it, and never follows a link to a folder (here one that
// would loop); without --recursive a folder fails with the option's name.
TEST_F(VipsPath, FoldersAreWalkedWithRecursive) {
  const std::string photos = dir + "/photos";
  // The empty name makes the photos folder itself. Parents come before children because mkdir
  // makes one level at a time.
  for (const char* folder : {"", "/2024", "/2024/june"})
    ASSERT_EQ(mkdir((photos + folder).c_str(), 0755), 0);
  const struct {
    const char* name;
    unsigned seed;
  } images[] = {{"a.png", 80}, {"2024/b.jpg", 81}, {"2024/june/c.png", 82}};
  for (const auto& image : images)
    vips_write(picture(20, 14, 3, image.seed), photos + "/" + image.name);
  write_bytes(photos + "/notes.txt", "a list\n");
  // Named like a photo but not one. Together with notes.txt it makes the two files the summary
  // says were passed over, so a walk judges by content.
  write_bytes(photos + "/2024/scan.jpg", "not really a JPEG\n");
  // From june, ".." is the 2024 folder, so a walk that followed this link would come back to june
  // without end.
  ASSERT_EQ(symlink("..", (photos + "/2024/june/up").c_str()), 0);
  // A link to a file, unlike one to a folder, is adjusted. It is the fourth picture beside the
  // three written above.
  ASSERT_EQ(symlink("../a.png", (photos + "/2024/linked.png").c_str()), 0);

  const CommandRun plain = run_command(command({"-o", out, photos}), NO_GIMP, dir);
  EXPECT_EQ(plain.exit_status, 1) << plain.output;
  EXPECT_TRUE(contains(
      plain.output, photos + ": FAILED: it is a folder (-r/--recursive adjusts the images in it)"))
      << plain.output;

  // The round with -o must come first. The second round writes its results among the photos, and a
  // later walk would find those as well.
  for (const std::vector<std::string>& where :
       {std::vector<std::string>{"-o", out}, std::vector<std::string>{}}) {
    std::vector<std::string> args = where;
    args.insert(args.end(), {"-r", photos});
    const CommandRun walked = run_command(command(args), NO_GIMP, dir);
    EXPECT_EQ(walked.exit_status, 0) << walked.output;
    EXPECT_TRUE(contains(walked.output,
                         "In the folders, passed over: 2 files that are not images, "
                         "1 link to a folder (not followed)\n"))
        << walked.output;
    EXPECT_TRUE(contains(walked.output, "4 of 4 files done, 0 failed, in ")) << walked.output;
    const CommandRun again = run_command(command(args), NO_GIMP, dir);
    EXPECT_EQ(again.exit_status, 0) << again.output;
    // With -o the second walk finds the same 4 photos. Without it the folder also holds the 4
    // results, so 8 files are found and all are skipped.
    EXPECT_TRUE(contains(again.output, "0 of " + std::string(where.empty() ? "8" : "4") +
                                           " files done, 0 failed, " + (where.empty() ? "8" : "4") +
                                           " skipped"))
        << again.output;
  }
  // Pairs of an input and its result under `out`. The last one shows that a linked picture gets a
  // result under the link's name, with the pixels of its target.
  const std::string results[][2] = {{"a.png", "a.png"},
                                    {"2024/b.jpg", "2024/b.jpg"},
                                    {"2024/june/c.png", "2024/june/c.png"},
                                    {"a.png", "2024/linked.png"}};
  for (const auto& [input, result] : results) {
    ASSERT_TRUE(exists(out + "/" + result)) << result;
    // The JPEG is checked for existence alone, as its encoding is not exact.
    if (result.find(".png") != std::string::npos) {
      EXPECT_TRUE(vips_decode(out + "/" + result).bytes ==
                  transformed(vips_decode(photos + "/" + input), SETTINGS).bytes)
          << result;
    }
  }
  EXPECT_TRUE(exists(photos + "/2024/june/c-temperature.png"));
  EXPECT_FALSE(exists(out + "/notes.txt"));
  EXPECT_FALSE(exists(out + "/2024/june/up"));
}

// A file no decoder knows fails as not an image without GIMP being
// started: the GIMP here leaves a mark when it is started on work, and
// does so for a file that needs it.
TEST_F(VipsPath, NotAnImageFailsWithoutStartingGimp) {
  const std::string gimp = dir + "/gimp-console", mark = dir + "/gimp-started";
  // Answers --version like a real GIMP, so the command accepts it as installed. Started in any
  // other way it creates the mark and exits with 3, doing no work.
  write_bytes(gimp,
              "#!/bin/sh\n"
              "# SPDX-License-Identifier: GPL-3.0-or-later\n"
              "[ \"$1\" = --version ] && { echo 'GNU Image Manipulation Program version "
              "2.10.34'; exit 0; }\n"
              "touch '" +
                  mark + "'\nexit 3\n");
  ASSERT_EQ(chmod(gimp.c_str(), 0755), 0);
  write_bytes(dir + "/notes.jpg", "a shopping list, not a photo\n");
  vips_write(picture(10, 8, 3, 90), dir + "/photo.png");
  const std::vector<std::string> env = {"QUORVANT_GIMP_CONSOLE=" + gimp};
  const CommandRun run =
      run_command(command({"-o", out, dir + "/notes.jpg", dir + "/photo.png"}), env, dir);
  EXPECT_EQ(run.exit_status, 1) << run.output;
  EXPECT_TRUE(contains(run.output,
                       "notes.jpg: FAILED: not an image: neither libvips nor GIMP knows "
                       "its first bytes\n"))
      << run.output;
  EXPECT_FALSE(contains(run.output, "Starting GIMP")) << run.output;
  EXPECT_FALSE(exists(mark)) << "GIMP was started";

  // The control: a file that needs GIMP must start this script. Without it, the missing mark above
  // could mean just that the command never used the script.
  write_bytes(dir + "/layers.xcf", std::string("gimp xcf v011\0\0\0\x10", 17));
  const CommandRun xcf = run_command(command({"-o", out, dir + "/layers.xcf"}), env, dir);
  EXPECT_TRUE(contains(xcf.output, "Starting GIMP for 1 file")) << xcf.output;
  EXPECT_TRUE(exists(mark)) << "the GIMP of this test is not the one the command starts";
}

// --auto: each file's own setting, streamed files (read twice, the grid's
// rows kept the first time) and files decoded whole alike, after a gray
// image's conversion to RGB; on its line, in its pixels and in its tag, with
// the exposure given. The same command run again finds it all done.
// --auto on an image one pixel wide (a streamed PNG) and one high (an
// interlaced PNG, estimated in memory), both larger than the grid's step,
// finds the cast of their pixels, a grey under a warm light; a tiny dark
// image has nothing of middling brightness to go by, and is left as it is.
TEST_F(VipsPath, AutoLooksAtThinImagesAndLeavesThoseWithNothingToGoBy) {
  unsigned char warm[3];
  lit_grey(128, 4000, warm);
  Pixels tall{1, 70000, 3, {}}, wide{70000, 1, 3, {}}, dark{4, 4, 3, {}};
  for (int i = 0; i < 70000; ++i) {
    tall.bytes.insert(tall.bytes.end(), warm, warm + 3);
    wide.bytes.insert(wide.bytes.end(), warm, warm + 3);
  }
  dark.bytes.assign(4 * 4 * 3, 10);
  vips_write(tall, dir + "/tall.png");
  vips_write(wide, dir + "/wide.png", "[interlace]");
  vips_write(dark, dir + "/dark.png");
  const CommandRun run = run_command(
      {BATCH, "--auto", "-o", out, dir + "/tall.png", dir + "/wide.png", dir + "/dark.png"},
      NO_GIMP, dir);
  ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
  const Cast cast = cast_of_colour(warm);
  const ExpectedSetting expected = brute_force_setting(cast.u, cast.v, ANGLE_DEFAULT);
  for (const char* name : {"tall.png", "wide.png"}) {
    const std::string words = auto_words(run.output, name);
    EXPECT_EQ(words.substr(0, words.find(" (")),
              setting_words({expected.temperature(), expected.angle, 0}))
        << run.output;
  }
  EXPECT_EQ(declined_words(run.output, "dark.png"),
            "nothing to go by: no pixel is of middling brightness")
      << run.output;
  EXPECT_FALSE(exists(out + "/dark.png"));
  EXPECT_TRUE(contains(run.output, "2 of 3 files done, 0 failed, 1 left as it is by --auto"))
      << run.output;
}

TEST_F(VipsPath, AutoAppliesEachFilesOwnSetting) {
  const std::vector<AutoCase> cases = write_auto_cases(dir);
  std::vector<std::string> args = {BATCH, "--auto", "-e", "5", "-o", out, "-j", "3"};
  for (const AutoCase& c : cases) args.push_back(dir + "/" + c.name);
  const CommandRun run = run_command(args, NO_GIMP, dir);
  ASSERT_EQ(run.exit_status, 0) << run.output << run.errors;
  size_t declined = 0;
  for (const AutoCase& c : cases) {
    if (c.declined) {
      ++declined;
      EXPECT_EQ(declined_words(run.output, c.name),
                "no light gives this tint, so the colors look like the scene's own")
          << run.output;
      EXPECT_FALSE(exists(out + "/" + c.name)) << c.name;
      continue;
    }
    const TemperatureVals applied = {c.expected.temperature, c.expected.angle, 5};
    const std::string words = auto_words(run.output, c.name);
    EXPECT_EQ(words.substr(0, words.find(" (")), setting_words(applied)) << run.output;
    EXPECT_EQ(contains(words, " cast of "), c.leaves_a_cast) << words;
    TemperatureVals tagged = DEFAULT_VALS;
    EXPECT_TRUE(earlier_run_settings(out + "/" + c.name, &tagged)) << c.name;
    EXPECT_TRUE(same_settings(tagged, applied)) << c.name << ": " << settings_text(tagged);
    if (contains(c.name, ".jpg")) continue;
    const Pixels in = as_rgb_pixels(vips_decode(dir + "/" + c.name));
    EXPECT_TRUE(vips_decode(out + "/" + c.name).bytes == transformed(in, applied).bytes) << c.name;
  }
  ASSERT_EQ(declined, 1u);
  const std::string done = std::to_string(cases.size() - declined);
  EXPECT_TRUE(contains(run.output, done + " of " + std::to_string(cases.size()) +
                                       " files done, 0 failed, 1 left as it is by --auto"))
      << run.output;

  // What was done is skipped; what was left is looked at again, and left.
  const CommandRun again = run_command(args, NO_GIMP, dir);
  EXPECT_EQ(again.exit_status, 0) << again.output;
  EXPECT_TRUE(contains(again.output, "0 of " + std::to_string(cases.size()) +
                                         " files done, 0 failed, " + done +
                                         " skipped, 1 left as it is by --auto"))
      << again.output;
  EXPECT_TRUE(contains(again.output, "is there already, made with the same exposure"))
      << again.output;
}

// --auto finds the temperature and the angle, so neither may be given too.
TEST_F(VipsPath, AutoTakesThePlaceOfTemperatureAndAngle) {
  vips_write(picture(10, 8, 3, 91), dir + "/photo.png");
  const struct {
    std::vector<std::string> options;
    // Part of the expected message, which must appear on standard error.
    std::string says;
  } cases[] = {
      {{"--auto", "-t", "0.3"},
       "--auto finds each file's own temperature and angle; it cannot be combined with "
       "--temperature"},
      {{"-a", "40", "--auto"}, "it cannot be combined with --angle"},
      {{"--auto=yes"}, "--auto takes no value"},
      {{"-e", "4"}, "--temperature is required"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {BATCH};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"-o", out, dir + "/photo.png"});
    const CommandRun run = run_command(args, NO_GIMP, dir);
    // A wrong command line ends with 2, apart from the 1 that stands for files that failed. It is
    // refused before any result is made.
    EXPECT_EQ(run.exit_status, 2) << c.options[0];
    EXPECT_TRUE(contains(run.errors, c.says)) << run.errors;
    EXPECT_FALSE(exists(out + "/photo.png"));
  }
}
