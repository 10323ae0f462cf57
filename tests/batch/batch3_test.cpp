// SPDX-License-Identifier: GPL-3.0-or-later
// The batch command with GIMP 3 (in the Debian roots): its libvips path (a newer
// libvips) against the pure transform, and its --via-gimp path through GIMP
// 3's Script-Fu with the GIMP 3 plug-in, byte for byte; damage found before
// GIMP 3 sees a file; SIGTERM ends GIMP 3 and removes the work folder.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "auto_cases.h"
#include "batch/record/read_record.h"
#include "batch/record/xmp_record.h"
#include "batch_support.h"
#include "fixtures.h"
#include "gimp3_programs.h"
#include "gimp3_session.h"
#include "gimp_route_records.h"
#include "light_charts.h"

namespace {

// One suite-wide setup drives the batch program through its scenarios and stores exit statuses,
// printed output and decoded pixels in a single Session, and the tests read their evidence from
// there. Order matters in that setup: a first Script-Fu session makes the XCF inputs, the command
// then runs over them, and a second session decodes what it wrote. Pixel expectations come from
// applying transformed() to the decoded input, so no reference images are stored. A step that
// fails in the setup does not stop it; the failure shows in the tests that look at that step.
const TemperatureVals SETTINGS = {0.37, 52, 7};
const std::string BATCH = QUORVANT_BATCH_PATH;

// The script calls make-layer and emit-pixels, which the Script-Fu session has to define before
// it. copy-into duplicates a layer into the target image, because a layer belongs to one image,
// and then deletes the image it came from. Insertion at position 0 puts a layer on top, so
// save-grouped stacks c over b inside a group over a, and emit-leaves, walking groups depth first,
// reports them as c, b, a.
const char SCRIPT[] = R"SCHEME(
(define (copy-into image made parent)
  (let ((layer (gimp-layer-new-from-drawable (cadr made) image)))
    (gimp-image-insert-layer image layer parent 0)
    (gimp-image-delete (car made))))
(define (save-grouped path a b c)
  (let* ((base (make-layer 8 6 RGB-IMAGE a))
         (image (car base))
         (group (gimp-group-layer-new image "group")))
    (gimp-image-insert-layer image group 0 0)
    (copy-into image (make-layer 8 6 RGB-IMAGE b) group)
    (copy-into image (make-layer 8 6 RGB-IMAGE c) group)
    (gimp-xcf-save RUN-NONINTERACTIVE image path)
    (gimp-image-delete image)))
; Two layers, the upper one with its pixels locked.
(define (save-locked path a b)
  (let* ((base (make-layer 8 6 RGB-IMAGE a)) (image (car base)))
    (copy-into image (make-layer 8 6 RGB-IMAGE b) 0)
    (gimp-item-set-lock-content (vector-ref (gimp-image-get-layers image) 0) #t)
    (gimp-xcf-save RUN-NONINTERACTIVE image path)
    (gimp-image-delete image)))
(define (save-deep path a)
  (let ((image (car (make-layer 8 6 RGB-IMAGE a))))
    (gimp-image-convert-precision image PRECISION-U16-NON-LINEAR)
    (gimp-xcf-save RUN-NONINTERACTIVE image path)
    (gimp-image-delete image)))
(define (emit-leaves key items)
  (let loop ((i 0))
    (if (< i (vector-length items))
        (let ((item (vector-ref items i)))
          (if (gimp-item-is-group item)
              (emit-leaves key (gimp-item-get-children item))
              (emit-pixels key item))
          (loop (+ i 1))))))
(define (decode key path)
  (let ((image (gimp-file-load RUN-NONINTERACTIVE path)))
    (emit-leaves key (gimp-image-get-layers image))
    (gimp-image-delete image)))
)SCHEME";

// Channel bytes per layer from emit-pixels lines, alpha (if GIMP 3 gives
// one for RGB layers) left out.
std::vector<std::vector<unsigned char>> rgb_layers(const std::vector<std::string>& lines,
                                                   size_t pixels) {
  // The channel count is not in the lines, so it is worked out from the number of values: for 48
  // pixels, 192 values mean four per pixel and 144 mean three. The first three of each pixel are
  // kept, which gives 144 bytes either way.
  std::vector<std::vector<unsigned char>> layers;
  for (const std::string& line : lines) {
    std::vector<unsigned char> values = parse_bytes(line), rgb;
    // Zero pixels give zero per pixel, which the loop condition below rejects; without that the
    // loop would advance by nothing.
    const size_t per_pixel = pixels ? values.size() / pixels : 0;
    for (size_t i = 0; per_pixel >= 3 && i + per_pixel <= values.size(); i += per_pixel)
      rgb.insert(rgb.end(), values.begin() + long(i), values.begin() + long(i) + 3);
    // A line with too few values still adds an empty layer, so the result has one entry per line
    // and the tests' layer counts and indexes stay true.
    layers.push_back(rgb);
  }
  return layers;
}

// Results of the setup, grouped by scenario. A CommandRun holds one run of the batch command; made
// and decoded are the two Script-Fu sessions before and after the runs on XCF files. The fault
// lists hold one text per problem found, so an empty list means success.
struct Session {
  std::string dir, profile;
  std::vector<std::string> env;
  CommandRun vips, gimp, damaged, stopped, grouped, rerun, bare, deep, coded, locked;
  RecordsRun records;
  std::vector<std::string> high_bit;
  std::vector<AutoCase> auto_cases;
  CommandRun auto_vips, auto_gimp, auto_grouped;
  CommandRun light_vips, light_gimp;
  std::vector<std::string> coded_faults;
  Gimp3Result made, decoded;
  // Work folders still present after SIGTERM, by name, and processes still naming the test's
  // temporary folder, as "process" and their number.
  std::vector<std::string> left_after_stop;
};

// Returns a Session the caller owns; the fixture deletes it after the last test.
Session* run_everything() {
  auto* s = new Session;
  s->dir = make_temp_dir("quorvant-batch3");
  s->profile = make_gimp3_profile();
  // GIMP3_DIRECTORY has to stay the first entry: the run with a bare profile copies this list from
  // its second entry on and puts another profile in front. The empty display variables leave GIMP
  // no screen to open a window on.
  s->env = {"GIMP3_DIRECTORY=" + s->profile,
            "DISPLAY=", "WAYLAND_DISPLAY=", std::string("QUORVANT_GIMP_CONSOLE=") + GIMP3_CONSOLE};
  const std::string& d = s->dir;
  // The arguments are width, height, channels and seed. The inputs cover three, four and one
  // channel, and the odd sizes differ from file to file.
  vips_write(picture(61, 43, 3, 1), d + "/rgb.png");
  vips_write(picture(37, 29, 4, 2), d + "/rgba.png");
  vips_write(picture(30, 20, 1, 3), d + "/gray.png");
  vips_write(picture(96, 64, 3, 4), d + "/photo.jpg", "[Q=90,subsample_mode=on]");
  const std::vector<std::string> names = {"rgb.png", "rgba.png", "gray.png", "photo.jpg"};
  // These texts must agree with SETTINGS, from which the expected pixels are computed. A change to
  // one alone makes the pixel comparisons fail.
  std::vector<std::string> common = {BATCH, "-t", "0.37", "-a", "52", "-e", "7"};
  // Both runs read the same inputs and differ in --via-gimp and the output folder, so neither sees
  // the other's results.
  for (const char* where : {"vips", "gimp"}) {
    std::vector<std::string> args = common;
    if (std::string(where) == "gimp") args.push_back("--via-gimp");
    args.insert(args.end(), {"-o", d + "/" + where});
    for (const std::string& n : names) args.push_back(d + "/" + n);
    const std::string scratch = d + "/run-" + where;
    // A run's printed output goes into files in its scratch folder, such as the stdout.txt polled
    // further down, so every run gets a folder of its own.
    mkdir(scratch.c_str(), 0755);
    (std::string(where) == "vips" ? s->vips : s->gimp) = run_command(args, s->env, scratch);
  }

  // GIMP 3's own JPEG decode, and a layer group, through Script-Fu.
  vips_write(picture(64, 48, 3, 5), d + "/smooth.ppm");
  // 2x2 halves the colour resolution in both directions and 2x1 only across, so the two files need
  // different upsampling; the third stores the 2x2 data as progressive scans.
  const std::vector<std::pair<std::string, std::string>> jpegs = {
      {"s420.jpg", "-sample 2x2"},
      {"s422.jpg", "-sample 2x1"},
      {"prog.jpg", "-sample 2x2 -progressive"}};
  for (const auto& [name, options] : jpegs)
    run_shell("cjpeg -quality 80 " + options + " -outfile " + shell_quote(d + "/" + name) + " " +
              shell_quote(d + "/smooth.ppm"));
  // Turns a generated 8 x 6 RGB picture into a Scheme vector of 144 numbers that can be pasted
  // into the script.
  const auto bytes_of = [](unsigned seed) { return scheme_vector(picture(8, 6, 3, seed).bytes); };
  s->made =
      run_gimp3_script_fu(std::string(SCRIPT) + "(save-grouped \"" + d + "/group.xcf\" " +
                              bytes_of(7) + " " + bytes_of(8) + " " +
                              // On top: greys under a warm light, for --auto.
                              scheme_vector(lit_greys(8, 6, 3600).bytes) + ")\n" + "(save-deep \"" +
                              d + "/deep.xcf\" " + bytes_of(10) + ")\n" + "(save-locked \"" + d +
                              "/locked.xcf\" " + bytes_of(11) + " " + bytes_of(12) + ")\n",
                          s->profile);
  // Without -o the result lands beside the input as group-temperature.xcf, which the later decode
  // and the rerun both need. The file goes through GIMP although --via-gimp is not given.
  std::vector<std::string> args = common;
  args.push_back(d + "/group.xcf");
  mkdir((d + "/run-grouped").c_str(), 0755);
  s->grouped = run_command(args, s->env, d + "/run-grouped");
  // --auto on both paths, and on the layers of an XCF.
  const std::string fixtures = d + "/auto";
  mkdir(fixtures.c_str(), 0755);
  s->auto_cases = write_auto_cases(fixtures, true);
  for (const char* where : {"vips", "gimp"}) {
    // The exposure of 3 is given by hand, while --auto finds temperature and angle; the
    // expectations in the tests combine the two.
    args = {BATCH, "--auto", "-e", "3", "-o", fixtures + "/" + where};
    if (std::string(where) == "gimp") args.push_back("--via-gimp");
    for (const AutoCase& c : s->auto_cases) args.push_back(fixtures + "/" + c.name);
    const std::string scratch = d + "/run-auto-" + where;
    mkdir(scratch.c_str(), 0755);
    (std::string(where) == "vips" ? s->auto_vips : s->auto_gimp) =
        run_command(args, s->env, scratch);
  }
  // --light on both paths: a grey chart under a black body, and an XCF.
  const std::string lit = d + "/lit";
  mkdir(lit.c_str(), 0755);
  vips_write(lit_chart(10000), lit + "/chart.png");
  for (const char* where : {"vips", "gimp"}) {
    // The XCF is added for the GIMP run alone, so the libvips run has one file. In that run
    // --via-gimp follows the first file name, which relies on the command taking options after
    // files.
    args = {BATCH, "--light", "10000", "-o", lit + "/" + where, lit + "/chart.png"};
    if (std::string(where) == "gimp") args.insert(args.end(), {"--via-gimp", d + "/group.xcf"});
    const std::string scratch = d + "/run-light-" + where;
    mkdir(scratch.c_str(), 0755);
    (std::string(where) == "vips" ? s->light_vips : s->light_gimp) =
        run_command(args, s->env, scratch);
  }
  mkdir((d + "/run-auto-grouped").c_str(), 0755);
  // With -o the result keeps the name group.xcf. The input lies one folder higher, so it is not
  // overwritten and can still be decoded as group-in.
  s->auto_grouped = run_command({BATCH, "--auto", "-e", "3", "-o", fixtures, d + "/group.xcf"},
                                s->env, d + "/run-auto-grouped");
  // This session has to follow the runs that write group-temperature.xcf and auto/group.xcf. Each
  // decode call emits one line per layer under its key, and the tests look the keys up in emitted.
  std::string decode = SCRIPT;
  decode += "(decode \"auto-group-out\" \"" + fixtures + "/group.xcf\")\n";
  for (const auto& jpeg : jpegs)
    decode += "(decode \"" + jpeg.first + "\" \"" + d + "/" + jpeg.first + "\")\n";
  decode += "(decode \"group-in\" \"" + d + "/group.xcf\")\n";
  decode += "(decode \"group-out\" \"" + d + "/group-temperature.xcf\")\n";
  s->decoded = run_gimp3_script_fu(decode, s->profile);
  // Run again over the original and its result, as a glob would give them.
  args = common;
  // Both files exist by now, since the grouped run wrote the second. Nothing in this run should be
  // left to process.
  args.insert(args.end(), {d + "/group.xcf", d + "/group-temperature.xcf"});
  mkdir((d + "/run-rerun").c_str(), 0755);
  s->rerun = run_command(args, s->env, d + "/run-rerun");

  const std::string png = slurp(d + "/rgba.png");
  mkdir((d + "/damaged").c_str(), 0755);
  // The first half keeps the PNG signature, so the file is still recognised as a PNG and fails for
  // its missing data rather than as an unknown format.
  write_bytes(d + "/damaged/half.png", png.substr(0, png.size() / 2));
  args = common;
  // The suffix value itself begins with a dash, and a result would be called half-r.png, the name
  // the test looks for.
  args.insert(args.end(), {"--via-gimp", "-s", "-r", d + "/damaged/half.png"});
  mkdir((d + "/run-damaged").c_str(), 0755);
  s->damaged = run_command(args, s->env, d + "/run-damaged");

  // WebP and TIFF through GIMP 3, each written as its input was compressed.
  const std::string coded = d + "/coded";
  mkdir(coded.c_str(), 0755);
  args = common;
  args.insert(args.end(), {"--via-gimp", "-o", coded + "/results"});
  for (const std::string& path : make_coded_inputs(coded)) args.push_back(path);
  mkdir((d + "/run-coded").c_str(), 0755);
  s->coded = run_command(args, s->env, d + "/run-coded");
  // The results are inspected right after their run, and what is wrong with them is kept as text
  // for the test to print.
  s->coded_faults = coding_faults(coded, coded + "/results", SETTINGS);

  // A 16-bit image on the GIMP path is adjusted at 16 bits.
  args = common;
  // group.xcf goes along as a second file, so one run handles the converted 16-bit image and an
  // ordinary one.
  args.insert(args.end(), {"-o", d + "/deep", d + "/deep.xcf", d + "/group.xcf"});
  mkdir((d + "/run-deep").c_str(), 0755);
  s->deep = run_command(args, s->env, d + "/run-deep");

  // A file with a layer whose pixels are locked fails alone.
  args = common;
  // The locked file comes first; if its failure ended the run, group.xcf would get no result.
  args.insert(args.end(), {"-o", d + "/locked", d + "/locked.xcf", d + "/group.xcf"});
  mkdir((d + "/run-locked").c_str(), 0755);
  s->locked = run_command(args, s->env, d + "/run-locked");
  // XMP and the record in every format GIMP 3 writes.
  s->records = run_records_through_gimp(d + "/records", s->env);
  s->high_bit = high_bit_faults(d + "/high-bit", s->env);

  // A GIMP 3 whose profile lacks the plug-in.
  const std::string bare_profile = d + "/bare-profile";
  std::vector<std::string> bare_env = {"GIMP3_DIRECTORY=" + bare_profile};
  // Skips the first entry, the working profile, and keeps the display settings and the console
  // path.
  bare_env.insert(bare_env.end(), s->env.begin() + 1, s->env.end());
  args = common;
  args.insert(args.end(), {"--via-gimp", "-o", d + "/bare", d + "/rgb.png"});
  mkdir((d + "/run-bare").c_str(), 0755);
  s->bare = run_command(args, bare_env, d + "/run-bare");

  // SIGTERM once GIMP 3 is at work.
  const std::string tmp = d + "/tmp";
  mkdir(tmp.c_str(), 0755);
  args = common;
  args.insert(args.end(), {"--via-gimp", "-o", d + "/stopped"});
  // Forty RGBA pictures of 200 x 150 leave work to do after the first result is reported, so the
  // signal can arrive in the middle of the run.
  for (int i = 0; i < 40; ++i) {
    const std::string name = d + "/many-" + std::to_string(i) + ".png";
    vips_write(picture(200, 150, 4, 10u + unsigned(i)), name);
    args.push_back(name);
  }
  std::vector<std::string> env = s->env;
  // A TMPDIR of its own makes leftovers attributable: what appears there, and a process whose
  // command line names it, comes from this run.
  env.push_back("TMPDIR=" + tmp);
  mkdir((d + "/run-stopped").c_str(), 0755);
  // Returns while the command is still running, so that it can be signalled; wait_command later
  // collects its exit status.
  s->stopped = start_command(args, env, d + "/run-stopped");
  // A result line contains "-> ", so its appearance shows that GIMP has finished at least one
  // file. The wait is bounded at 1200 times 50 ms, one minute, after which the signal is sent
  // regardless.
  for (int i = 0; i < 1200 && slurp(d + "/run-stopped/stdout.txt").find("-> ") == std::string::npos;
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  kill(s->stopped.pid, SIGTERM);
  wait_command(&s->stopped);
  // Gives ended processes a moment to disappear from /proc before the search below.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (const std::string& name : folder_names(tmp))
    if (name.rfind("quorvant-batch-", 0) == 0) s->left_after_stop.push_back(name);
  if (DIR* proc = opendir("/proc")) {
    while (dirent* e = readdir(proc)) {
      // The arguments in cmdline are separated by zero bytes. Searching a std::string by content
      // is not stopped by them, so later arguments are found too.
      const std::string cmdline = slurp(std::string("/proc/") + e->d_name + "/cmdline");
      if (cmdline.find(tmp) != std::string::npos)
        s->left_after_stop.push_back(std::string("process ") + e->d_name);
    }
    closedir(proc);
  }
  return s;
}

// The setup runs once for the whole suite and the tests share its Session. They do not change it,
// so they can run in any order.
class Batch3 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s = run_everything(); }
  static void TearDownTestSuite() {
    // The folders are removed before the Session is deleted, because their paths are stored in it.
    std::filesystem::remove_all(s->dir);
    std::filesystem::remove_all(s->profile);
    delete s;
  }
  static Session* s;
};

Session* Batch3::s = nullptr;

TEST_F(Batch3, VipsAndGimp3GiveThePureTransformsBytes) {
  ASSERT_EQ(s->vips.exit_status, 0) << s->vips.output << s->vips.errors;
  ASSERT_EQ(s->gimp.exit_status, 0) << s->gimp.output << s->gimp.errors;
  EXPECT_NE(s->gimp.output.find("Starting GIMP for 4 files"), std::string::npos);
  for (const std::string name : {"rgb.png", "rgba.png", "gray.png"}) {
    Pixels in = vips_decode(s->dir + "/" + name);
    // A gray input gives an RGB result, so the expectation is built from the gray value repeated
    // three times: 90 becomes 90, 90, 90.
    if (in.bands == 1) {
      Pixels rgb{in.width, in.height, 3, {}};
      for (unsigned char g : in.bytes) rgb.bytes.insert(rgb.bytes.end(), 3, g);
      in = rgb;
    }
    const Pixels expected = transformed(in, SETTINGS);
    EXPECT_TRUE(vips_decode(s->dir + "/vips/" + name).bytes == expected.bytes) << name;
    EXPECT_TRUE(vips_decode(s->dir + "/gimp/" + name).bytes == expected.bytes) << name;
  }
  // JPEG compression alters the pixels, so equality with the pure transform cannot be asked here.
  // The two paths' files are decoded by the same decoder and compared with each other.
  EXPECT_TRUE(djpeg_float(s->dir + "/vips/photo.jpg").bytes ==
              djpeg_float(s->dir + "/gimp/photo.jpg").bytes);
}

TEST_F(Batch3, Gimp3DecodesJpegWithTheFloatIdct) {
  ASSERT_TRUE(s->decoded.finished) << s->decoded.errors;
  for (const std::string name : {"s420.jpg", "s422.jpg", "prog.jpg"}) {
    ASSERT_EQ(s->decoded.emitted.count(name), 1u) << name;
    const auto layers = rgb_layers(s->decoded.emitted.at(name), 64 * 48);
    EXPECT_TRUE(layers.at(0) == djpeg_float(s->dir + "/" + name).bytes) << name;
  }
}

TEST_F(Batch3, EveryLayerOfAnXcfIsAdjustedGroupsToo) {
  ASSERT_TRUE(s->made.finished) << s->made.errors;
  EXPECT_EQ(s->grouped.exit_status, 0) << s->grouped.output << s->grouped.errors;
  EXPECT_NE(s->grouped.output.find("(through GIMP: "), std::string::npos) << s->grouped.output;
  ASSERT_TRUE(s->decoded.emitted.count("group-in") && s->decoded.emitted.count("group-out"));
  const auto in = rgb_layers(s->decoded.emitted.at("group-in"), 48);
  const auto out = rgb_layers(s->decoded.emitted.at("group-out"), 48);
  // The base layer and the two in the group. Both decodes walk the stack in the same order, so
  // index i means the same layer before and after.
  ASSERT_EQ(in.size(), 3u);
  ASSERT_EQ(out.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const Pixels layer{8, 6, 3, in[i]};
    EXPECT_TRUE(out[i] == transformed(layer, SETTINGS).bytes) << "layer " << i;
  }
}

// The XCF GIMP 3 wrote carries the settings, so the second run changes nothing.
TEST_F(Batch3, ASecondRunSkipsTheXcfGimp3Wrote) {
  // A skipped file is not a failure, so the status stays 0.
  EXPECT_EQ(s->rerun.exit_status, 0) << s->rerun.output << s->rerun.errors;
  EXPECT_NE(s->rerun.output.find("group-temperature.xcf: skipped: a result of an earlier run"),
            std::string::npos)
      << s->rerun.output;
  EXPECT_NE(s->rerun.output.find("group.xcf: skipped: its result"), std::string::npos)
      << s->rerun.output;
  EXPECT_EQ(s->rerun.output.find("through GIMP"), std::string::npos) << s->rerun.output;
}

TEST_F(Batch3, DamageIsFoundBeforeGimp3SeesTheFile) {
  EXPECT_EQ(s->damaged.exit_status, 1) << s->damaged.output;
  EXPECT_NE(s->damaged.output.find("half.png: FAILED: damaged: "), std::string::npos)
      << s->damaged.output;
  EXPECT_FALSE(exists(s->dir + "/damaged/half-r.png"));
}

TEST_F(Batch3, Gimp3WritesWebpAndTiffAsTheInputWasCompressed) {
  EXPECT_EQ(s->coded.exit_status, 0) << s->coded.output << s->coded.errors;
  // Comparing with an empty list makes a failing test print the faults themselves.
  EXPECT_EQ(s->coded_faults, std::vector<std::string>{});
}

TEST_F(Batch3, AnImageOfHigherDepthKeepsItOnTheGimpPath) {
  EXPECT_EQ(s->deep.exit_status, 0) << s->deep.output << s->deep.errors;
  EXPECT_NE(s->deep.output.find("deep.xcf: 8 x 6, "), std::string::npos) << s->deep.output;
  // The result keeps the input's 16-bit precision.
  EXPECT_EQ(xcf_precision(s->dir + "/deep/deep.xcf"), xcf_precision(s->dir + "/deep.xcf"));
  EXPECT_EQ(s->high_bit, std::vector<std::string>());
  EXPECT_NE(s->deep.output.find("group.xcf: 8 x 6, "), std::string::npos) << s->deep.output;
}

TEST_F(Batch3, LockedPixelsFailTheirFileAlone) {
  EXPECT_EQ(locked_faults(s->locked.exit_status, s->locked.output, s->dir + "/locked"),
            std::vector<std::string>());
}

TEST_F(Batch3, TheGimpRouteKeepsXmpAndRecordsEveryFormat) {
  EXPECT_EQ(records_faults(s->records), std::vector<std::string>());
}

TEST_F(Batch3, AGimpWithoutThePluginIsNamed) {
  EXPECT_EQ(s->bare.exit_status, 1) << s->bare.output << s->bare.errors;
  // The text stops after "GIMP 3.", so it matches whatever minor version is installed.
  EXPECT_NE(
      s->bare.output.find("rgb.png: FAILED: the plug-in is not installed for this GIMP (GIMP 3."),
      std::string::npos)
      << s->bare.output;
  EXPECT_EQ(folder_names(s->dir + "/bare"), std::vector<std::string>{});
}

TEST_F(Batch3, SigtermEndsGimp3AndRemovesTheWorkFolder) {
  // A status of 128 plus the signal's number, here 128 + 15 = 143, is the shell's convention for a
  // program ended by a signal.
  EXPECT_EQ(s->stopped.exit_status, 128 + SIGTERM) << s->stopped.output << s->stopped.errors;
  EXPECT_NE(s->stopped.output.find("Stopped by SIGTERM: "), std::string::npos) << s->stopped.output;
  EXPECT_EQ(s->left_after_stop, std::vector<std::string>{});
  // Results finished before the signal may remain; a half-written one under its temporary name may
  // not.
  for (const std::string& name : folder_names(s->dir + "/stopped"))
    EXPECT_EQ(name.find(".quorvant-partial"), std::string::npos) << name;
}

// --auto: the same setting on both paths for each file, the expected one,
// and the same bytes; a file of several layers gets the setting of what
// they show together (here the top layer, which covers the rest), applied
// to every layer and recorded in the XCF.
TEST_F(Batch3, AutoChoosesTheSameSettingOnBothPaths) {
  ASSERT_EQ(s->auto_vips.exit_status, 0) << s->auto_vips.output << s->auto_vips.errors;
  ASSERT_EQ(s->auto_gimp.exit_status, 0) << s->auto_gimp.output << s->auto_gimp.errors;
  const std::string fixtures = s->dir + "/auto";
  expect_same_auto_on_both_paths(s->auto_vips.output, s->auto_gimp.output, fixtures, s->auto_cases);

  ASSERT_EQ(s->auto_grouped.exit_status, 0) << s->auto_grouped.output << s->auto_grouped.errors;
  ASSERT_TRUE(s->decoded.emitted.count("group-in") && s->decoded.emitted.count("auto-group-out"));
  const auto in = rgb_layers(s->decoded.emitted.at("group-in"), 48);
  const auto out = rgb_layers(s->decoded.emitted.at("auto-group-out"), 48);
  ASSERT_EQ(in.size(), 3u);
  // The layers come top first: the one that covers the others.
  const NeutralSetting found =
      setting_for_cast(estimate_cast(in[0].data(), 8, 6, 3).cast, ANGLE_DEFAULT);
  // The expectation is computed from the decoded top layer, the warm greys, with the library's own
  // estimate, and completed with the exposure of 3 given on the command line.
  const TemperatureVals applied = {found.temperature, found.angle, 3};
  const std::string words = auto_words(s->auto_grouped.output, "group.xcf");
  // Only the text before " (" is compared. If the line has no such addition, find gives npos and
  // substr keeps the whole text.
  EXPECT_EQ(words.substr(0, words.find(" (")), setting_words(applied)) << s->auto_grouped.output;
  // Starts from the defaults and is filled from the settings recorded in the result, which must
  // equal those applied to the pixels.
  TemperatureVals tagged = DEFAULT_VALS;
  EXPECT_TRUE(earlier_run_settings(fixtures + "/group.xcf", &tagged) &&
              same_settings(tagged, applied))
      << settings_text(tagged);
  ASSERT_EQ(out.size(), 3u);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_TRUE(out[i] == transformed(Pixels{8, 6, 3, in[i]}, applied).bytes) << "layer " << i;
}

// --light through GIMP 3: the setting the command finds for the light, the
// same bytes as the libvips path's, at most a quarter of the cast left on
// the greys, and the light in the records, an XCF's parasites too.
TEST_F(Batch3, LightThroughGimpRemovesTheLightsCast) {
  ASSERT_EQ(s->light_vips.exit_status, 0) << s->light_vips.output << s->light_vips.errors;
  ASSERT_EQ(s->light_gimp.exit_status, 0) << s->light_gimp.output << s->light_gimp.errors;
  const std::string lit = s->dir + "/lit";
  const Pixels through_gimp = vips_decode(lit + "/gimp/chart.png");
  EXPECT_TRUE(through_gimp.bytes == vips_decode(lit + "/vips/chart.png").bytes);
  // Compares the cast measured on the chart before and after; 0.25 is the largest share that may
  // remain.
  EXPECT_LE(report_cast_left("--light 10000 --via-gimp", cast_left(levels(lit_chart(10000))),
                             cast_left(levels(through_gimp))),
            0.25);
  for (const char* name : {"chart.png", "group.xcf"}) {
    ResultRecord record;
    ASSERT_TRUE(earlier_record(lit + "/gimp/" + name, &record)) << name;
    EXPECT_TRUE(record.light.given && record.light.kelvin == 10000 && record.light.intended == 0)
        << name;
  }
  EXPECT_TRUE(contains(s->light_gimp.output, ", light 10000 K to daylight: temperature "))
      << s->light_gimp.output;
}

}  // namespace
