// SPDX-License-Identifier: GPL-3.0-or-later
// The batch command's pure parts: option checks, output names, formats,
// printable names and the script's independence from file names.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "batch/formats/byte_source.h"
#include "batch/formats/image_format.h"
#include "batch/formats/source_coding.h"
#include "batch/gimp/console.h"
#include "batch/gimp/script.h"
#include "batch/run/auto_setting.h"
#include "batch/run/memory_budget.h"
#include "batch/run/naming.h"
#include "batch/run/options.h"
#include "shell/auto_verdict.h"

namespace {

// Feeds hand-built inputs to the batch command's helpers and compares what comes back, with no
// image file opened and GIMP never started. The option tests go through parse(), which puts a
// program name in front of the arguments and returns the parser's verdict, options and error text
// together. The later tests fill BatchOptions, BatchJob or MemoryProfile values directly, and the
// format and coding tests use byte strings built in memory. No test leaves state for another, so
// they can run in any order. One MemoryBudget test starts real threads and depends on joining them
// before it reads their results.
struct Parsed {
  bool ok;
  BatchOptions options;
  std::string error;
};

Parsed parse(std::vector<const char*> args) {
  // The parser expects argv's layout, with the program name at index 0. The vector is taken by
  // value, so this insertion leaves a test's case table as it was.
  args.insert(args.begin(), "quorvant-temperature-batch");
  Parsed p;
  // This assignment gives ok its first value, as a plain bool member starts out indeterminate.
  // Unlike main's argv, the array has no null pointer after the last argument, so the count is the
  // one sign of where it ends.
  p.ok = parse_batch_options(int(args.size()), args.data(), &p.options, &p.error);
  return p;
}

TEST(BatchOptions, AcceptsSettingsInTheirRanges) {
  // Both -1 and -50 start with a dash yet are taken as values, because the option before them
  // needs one. The bare -- ends the options, which is what lets -b.png through as a file name.
  const Parsed p = parse({"-t", "-1", "--angle=89", "-e", "-50", "a.png", "--", "-b.png"});
  ASSERT_TRUE(p.ok) << p.error;
  // Comparing doubles with == is sound here because -1 has an exact binary form.
  EXPECT_EQ(p.options.settings.temperature, -1.0);
  EXPECT_EQ(p.options.settings.angle, 89);
  EXPECT_EQ(p.options.settings.exposure, -50);
  EXPECT_EQ(p.options.suffix, DEFAULT_SUFFIX);
  // The inputs keep the order they were typed in, and the -- itself is not among them.
  EXPECT_EQ(p.options.inputs, (std::vector<std::string>{"a.png", "-b.png"}));
}

TEST(BatchOptions, RefusesBadValuesNamingTheAllowedRange) {
  // Apart from the lone -t, each row is a short command line with one thing wrong, so the message
  // can be tied to that mistake. The expected text is a part of the message, which leaves the
  // wording around it free to change.
  const struct {
    std::vector<const char*> args;
    const char* message_part;
  } cases[] = {
      {{"-t", "1.01", "a.png"}, "from -1 to 1"},
      {{"-t", "nan", "a.png"}, "from -1 to 1"},
      {{"-t", "warm", "a.png"}, "not 'warm'"},
      {{"-t", "0.2", "-a", "0", "a.png"}, "from 1 to 89 degrees"},
      {{"-t", "0.2", "-a", "30.5", "a.png"}, "from 1 to 89 degrees"},
      {{"-t", "0.2", "-e", "51", "a.png"}, "from -50 to 50 levels"},
      {{"-t", "0.2", "-q", "0", "a.jpg"}, "from 1 to 100"},
      {{"a.png"}, "--temperature is required"},
      {{"-t", "0.2"}, "no image files"},
      {{"-t"}, "needs a value"},
      {{"-t", "0.2", "--in-place", "-o", "x", "a.png"}, "cannot be combined"},
      {{"-t", "0.2", "--bogus", "a.png"}, "unknown option '--bogus'"},
      {{"-t", "0.2", "-s", "a/b", "a.png"}, "cannot contain '/'"},
      {{"-t", "0.2", "--in-place", "--overwrite", "a.png"}, "--overwrite is for other files"},
      {{"-t", "0.2", "--max-megapixels", "0.5", "a.png"}, "from 1 to 1000000"},
      {{"-t", "0.2", "--max-megapixels=lots", "a.png"}, "not 'lots'"},
      {{"-t", "0.2", "-j", "0", "a.png"}, "from 1 to 1024"},
      {{"-t", "0.2", "--via-gimp=yes", "a.png"}, "takes no value"},
  };
  // EXPECT rather than ASSERT in this loop lets the remaining rows run after one fails, so a
  // single run shows every row that broke.
  for (const auto& c : cases) {
    const Parsed p = parse(c.args);
    EXPECT_FALSE(p.ok) << c.message_part;
    EXPECT_NE(p.error.find(c.message_part), std::string::npos) << p.error;
  }
}

// --light KELVIN[:INTENDED]: whole or decimal kelvin or the word daylight
// for either; the intended light is daylight unless given. The setting
// goes the way that removes the light's cast: a warm light's yellow takes a
// negative temperature, a cool light's blue a positive one, and a light
// made to look like itself none.
TEST(BatchOptions, LightTakesKelvinOrDaylightForEitherPart) {
  // A 0 in either column stands for daylight. So daylight:3000 is expected as kelvin 0 and
  // intended 3000, and a plain 4000 as kelvin 4000 and intended 0.
  const struct {
    std::vector<const char*> args;
    double kelvin, intended;
    int sign;  // of the temperature
  } cases[] = {
      {{"--light", "4000"}, 4000, 0, -1},         {{"--light=3300.5:5000"}, 3300.5, 5000, -1},
      {{"--light", "daylight:3000"}, 0, 3000, 1}, {{"--light", "12000", "-e", "4"}, 12000, 0, 1},
      {{"--light", "5000:5000"}, 5000, 5000, 0},  {{"--light", "daylight"}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // The row is const, and the file name has to be added at the end, so the arguments are copied
    // first.
    std::vector<const char*> args = c.args;
    args.push_back("a.png");
    const Parsed p = parse(args);
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(p.options.light.given);
    EXPECT_EQ(p.options.light.kelvin, c.kelvin) << c.args[1];
    EXPECT_EQ(p.options.light.intended, c.intended) << c.args[1];
    // The exact temperature is left open and its sign alone is tested: (t > 0) - (t < 0) gives 1,
    // 0 or -1. For 4000 kelvin against daylight, t is below zero and the result is 0 - 1 = -1.
    const double t = p.options.settings.temperature;
    EXPECT_EQ((t > 0) - (t < 0), c.sign) << c.args[1] << ": " << t;
    // The row with more than two arguments is the one that adds -e 4. It shows that --light can go
    // with an exposure, which stays 0 when none is given.
    EXPECT_EQ(p.options.settings.exposure, c.args.size() > 2 ? 4 : 0);
  }
}

// What is no light, and what --light cannot go with: usage mistakes.
TEST(BatchOptions, LightRefusesWhatIsNoLightAndTheOtherSettings) {
  // This is the start of the message shared by several refusals. The first row adds the rest and
  // so checks the whole sentence, while 25001 is matched against this part alone.
  const char* no_light = "--light must be a temperature in kelvin from 1667 to 25000 or 'daylight'";
  const struct {
    // The rows reach just past both limits (1000 and 25001), leave a part empty on either side of
    // the colon, and give one part too many. The clashes with -t and -a come in both orders, so
    // the check can't depend on which option is read first.
    std::vector<const char*> args;
    std::string message_part;
  } cases[] = {
      {{"--light", "1000"},
       std::string(no_light) + ", optionally followed by ':' and the intended "
                               "one, not '1000'"},
      {{"--light", "25001"}, no_light},
      {{"--light", "abc"}, "not 'abc'"},
      {{"--light", "3000:"}, "not '3000:'"},
      {{"--light", ":3000"}, "not ':3000'"},
      {{"--light", "3000:5000:6000"}, "not '3000:5000:6000'"},
      {{"--light", "3000:1000"}, "not '3000:1000'"},
      {{"--light", "-4000"}, "not '-4000'"},
      {{"--light", "nan"}, "not 'nan'"},
      {{"--light", "Daylight"}, "not 'Daylight'"},
      {{"--light="}, "not ''"},
      {{"a.png", "--light"}, "--light needs a value"},
      {{"--light", "4000", "-t", "0.2"},
       "--light sets the temperature and angle for a light; it cannot be combined with "
       "--temperature"},
      {{"-a", "40", "--light", "4000"}, "cannot be combined with --angle"},
      {{"--light", "4000", "--auto"}, "cannot be combined with --auto"},
  };
  for (const auto& c : cases) {
    // The file name is added to a copy so that a row fails for its --light and not for having no
    // input.
    std::vector<const char*> args = c.args;
    // A last --light has nothing after it to take.
    if (std::string(args.back()) != "--light") args.push_back("a.png");
    const Parsed p = parse(args);
    EXPECT_FALSE(p.ok) << c.message_part;
    EXPECT_NE(p.error.find(c.message_part), std::string::npos) << p.error;
  }
}

TEST(BatchOptions, NewOptionsAndTheirDefaults) {
  // Nothing optional is given here, so what follows describes the defaults.
  const Parsed plain = parse({"-t", "0.5", "a.png"});
  ASSERT_TRUE(plain.ok) << plain.error;
  EXPECT_FALSE(plain.options.overwrite);
  EXPECT_FALSE(plain.options.via_gimp);
  // The benchmark's 20000 x 20000 TIFF must pass by default.
  EXPECT_GE(plain.options.max_megapixels, 400.0);
  // 0 means that no number of jobs was asked for. It can't be confused with a user's choice, since
  // -j 0 is refused as outside 1 to 1024.
  EXPECT_EQ(plain.options.jobs, 0);
  const Parsed set = parse(
      {"-t", "0.5", "--overwrite", "--via-gimp", "--max-megapixels", "2000", "-j", "3", "a.png"});
  ASSERT_TRUE(set.ok) << set.error;
  EXPECT_TRUE(set.options.overwrite);
  EXPECT_TRUE(set.options.via_gimp);
  EXPECT_EQ(set.options.max_megapixels, 2000.0);
  EXPECT_EQ(set.options.jobs, 3);
  // The quick start's command line.
  const Parsed quick = parse({"--temperature", "0.5", "--output-dir", "out", "--suffix", "-warm",
                              "/usr/share/gimp/2.0/images/gimp-splash.png"});
  ASSERT_TRUE(quick.ok) << quick.error;
  // The folder replaces the input's own directory, and the suffix goes between the stem and the
  // extension: gimp-splash, then -warm, then .png, below out.
  EXPECT_EQ(output_path(quick.options.inputs[0], quick.options), "out/gimp-splash-warm.png");
  // A file found in a folder walk keeps its place below the folder given.
  EXPECT_EQ(output_path("photos/2024/june/a.jpg", quick.options, "2024/june/"),
            "out/2024/june/a-warm.jpg");
  // The third argument counts when there is an output folder. Without one the result stays beside
  // its source, and 2024/ is not added a second time.
  EXPECT_EQ(output_path("photos/2024/a.jpg", plain.options, "2024/"),
            "photos/2024/a-temperature.jpg");
}

// Each option as a user may write it: short, long with the value after it,
// and long with "=value". Each case is read after "-t 0.5" and before a file.
TEST(BatchOptions, EveryOptionInEachWrittenForm) {
  using Check = std::function<bool(const BatchOptions&)>;
  // The loop below puts -t 0.5 in front of each row, so finding 0.25 also shows that the last of
  // two temperatures wins. Both numbers are exact in binary, which makes == reliable.
  const Check warm = [](const BatchOptions& o) { return o.settings.temperature == 0.25; };
  const Check angle = [](const BatchOptions& o) { return o.settings.angle == 45; };
  const Check exposure = [](const BatchOptions& o) { return o.settings.exposure == -7; };
  // Choosing a folder without a suffix leaves the suffix empty, so results there keep their
  // source's name instead of gaining the default suffix.
  const Check folder = [](const BatchOptions& o) {
    return o.output_dir == "out" && o.suffix.empty();
  };
  // The value starts with a dash, so this also checks that -s takes the next argument as it stands
  // and does not read it as an option.
  const Check suffix = [](const BatchOptions& o) { return o.suffix == "-x"; };
  const Check quality = [](const BatchOptions& o) { return o.jpeg_quality == 75; };
  const Check memory = [](const BatchOptions& o) { return o.max_memory_mb == 64.0; };
  const Check jobs = [](const BatchOptions& o) { return o.jobs == 4; };
  const Check verbose = [](const BatchOptions& o) { return o.verbose; };
  // Each row pairs one written form with a predicate on the parsed options. The forms of one
  // option share a predicate, so they are held to the same result.
  const struct {
    std::vector<const char*> args;
    Check holds;
  } cases[] = {
      {{"-t", "0.25"}, warm},
      {{"--temperature", "0.25"}, warm},
      {{"--temperature=0.25"}, warm},
      {{"-a", "45"}, angle},
      {{"--angle", "45"}, angle},
      {{"--angle=45"}, angle},
      {{"-e", "-7"}, exposure},
      {{"--exposure", "-7"}, exposure},
      {{"--exposure=-7"}, exposure},
      {{"-o", "out"}, folder},
      {{"--output-dir", "out"}, folder},
      {{"--output-dir=out"}, folder},
      {{"-s", "-x"}, suffix},
      {{"--suffix", "-x"}, suffix},
      {{"--suffix=-x"}, suffix},
      {{"--suffix="}, [](const BatchOptions& o) { return o.suffix.empty() && !o.in_place; }},
      {{"--in-place"}, [](const BatchOptions& o) { return o.in_place && o.suffix.empty(); }},
      {{"-q", "75"}, quality},
      {{"--jpeg-quality", "75"}, quality},
      {{"--jpeg-quality=75"}, quality},
      {{"--max-megapixels", "2.5"}, [](const BatchOptions& o) { return o.max_megapixels == 2.5; }},
      {{"--max-memory", "64"}, memory},
      {{"--max-memory=64"}, memory},
      {{"-j", "4"}, jobs},
      {{"--jobs", "4"}, jobs},
      {{"--jobs=4"}, jobs},
      {{"-v"}, verbose},
      {{"--verbose"}, verbose},
      {{"--overwrite"}, [](const BatchOptions& o) { return o.overwrite; }},
      {{"--via-gimp"}, [](const BatchOptions& o) { return o.via_gimp; }},
      {{"--again"}, [](const BatchOptions& o) { return o.again && !o.recursive; }},
      {{"-r"}, [](const BatchOptions& o) { return o.recursive && !o.again; }},
      {{"--recursive"}, [](const BatchOptions& o) { return o.recursive; }},
  };
  for (const auto& c : cases) {
    // A temperature is required, so the fixed -t 0.5 lets rows about other options parse.
    std::vector<const char*> args = {"-t", "0.5"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("a.png");
    const Parsed p = parse(args);
    // ASSERT stops the test at a refused row, since the predicate would have no finished options
    // to judge.
    ASSERT_TRUE(p.ok) << c.args[0] << ": " << p.error;
    EXPECT_TRUE(c.holds(p.options)) << c.args[0];
    // The inputs show how many arguments the option took. If it failed to take its value, that
    // value would turn up here as a second file, and if it took one too many, a.png would be gone.
    EXPECT_EQ(p.options.inputs, std::vector<std::string>{"a.png"}) << c.args[0];
  }
}

// The help names the tool as GIMP shows it, menu and filter, and every
// option a user may need to find.
TEST(BatchOptions, HelpSpeaksOfWhatUsersSeeInGimp) {
  const std::string help = batch_usage("quorvant-temperature-batch");
  for (const char* part : {"Colors > Color temperature", "quorvant:temperature", "--recursive",
                           "--again", "--light", "done, skipped or left as it is"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
  size_t start = 0;
  // Each pass measures from start up to the next newline, not counting the newline, then moves one
  // past it. The limit is 80 bytes, so a character outside ASCII would count more than once. Text
  // after the last newline is not measured.
  for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
}

// What is not an option, and the options that end the reading at once.
TEST(BatchOptions, FileNamesAndOptionsThatAnswerAtOnce) {
  // A lone dash and an empty string count as file names, and so does everything after the --. That
  // is why --help ends up in the inputs and the help flag stays false.
  const Parsed files = parse({"-t", "0.2", "-", "", "--", "--help", "-t"});
  ASSERT_TRUE(files.ok) << files.error;
  EXPECT_FALSE(files.options.help);
  EXPECT_EQ(files.options.inputs, (std::vector<std::string>{"-", "", "--help", "-t"}));

  // Nothing after --help or --version is read, and nothing is required.
  const Parsed help = parse({"--help", "--bogus", "-t", "7"});
  // An unknown option and a temperature of 7 follow --help, and either would be refused if it were
  // read. Success here shows that reading stopped.
  ASSERT_TRUE(help.ok) << help.error;
  EXPECT_TRUE(help.options.help);
  // --in-place together with --overwrite is normally refused, and no temperature is given. Parsing
  // succeeds because --version ends the reading before either rule is applied.
  const Parsed version = parse({"-a", "30", "--version", "--in-place", "--overwrite"});
  ASSERT_TRUE(version.ok) << version.error;
  EXPECT_TRUE(version.options.version);
  EXPECT_FALSE(version.options.in_place);
  EXPECT_TRUE(parse({"-h"}).options.help);
}

// More mistakes, each with the words that tell the user what to change.
TEST(BatchOptions, RefusesMistakesSayingWhich) {
  // Several rows fix how arguments are cut up. A short option has no = form, so -t=0.2 is unknown
  // as a whole. In --=x the name before the = is a bare --, which is reported as unknown and not
  // taken as the end of the options. An angle of 1e1 is refused although it equals 10, and an
  // empty --suffix= still clashes with --in-place because it was given at all.
  const struct {
    std::vector<const char*> args;
    const char* message_part;
  } cases[] = {
      {{"-t", "0.2", "--max-memory", "8", "a.png"}, "from 16 to 1000000000"},
      {{"-t", "0.2", "--max-memory=1e10", "a.png"}, "number of MB"},
      {{"-t", "0.2", "--jobs=1025", "a.png"}, "from 1 to 1024"},
      {{"-t", "0.2", "-j", "2.5", "a.png"}, "not '2.5'"},
      {{"-t", "0.2", "-q", "101", "a.jpg"}, "--jpeg-quality must be a whole number"},
      {{"-t", "0.2", "--exposure=", "a.png"}, "not ''"},
      {{"-t", "0.2", "--angle", "1e1", "a.png"}, "not '1e1'"},
      {{"-t", "0.2", "-o", "", "a.png"}, "--output-dir needs a folder name"},
      {{"-t", "0.2", "--output-dir=", "a.png"}, "--output-dir needs a folder name"},
      {{"-t=0.2", "a.png"}, "unknown option '-t=0.2'"},
      {{"-t", "0.2", "--=x", "a.png"}, "unknown option '--'"},
      {{"-t", "0.2", "--in-place=yes", "a.png"}, "--in-place takes no value"},
      {{"-t", "0.2", "--verbose=1", "a.png"}, "--verbose takes no value"},
      {{"-t", "0.2", "a.png", "--suffix"}, "--suffix needs a value"},
      {{"-t", "0.2", "a.png", "--max-megapixels"}, "--max-megapixels needs a value"},
      {{"-t", "0.2", "--in-place", "-s", "-x", "a.png"}, "cannot be combined"},
      {{"-t", "0.2", "--in-place", "--suffix=", "a.png"}, "cannot be combined"},
      {{"-t", "0.2", "--suffix=x/", "a.png"}, "cannot contain '/'"},
  };
  for (const auto& c : cases) {
    const Parsed p = parse(c.args);
    EXPECT_FALSE(p.ok) << c.message_part;
    EXPECT_NE(p.error.find(c.message_part), std::string::npos) << p.error;
  }
}

TEST(BatchNaming, OutputNames) {
  // The options are filled in directly, without the parser. The folder case expects an unchanged
  // name, so the default suffix is something parsing supplies and not part of a fresh
  // BatchOptions.
  BatchOptions suffix;
  suffix.suffix = "-warm";
  BatchOptions folder;
  folder.output_dir = "out";
  BatchOptions in_place;
  in_place.in_place = true;
  EXPECT_EQ(output_path("dir/photo.jpg", suffix), "dir/photo-warm.jpg");
  EXPECT_EQ(output_path("photo", suffix), "photo-warm");
  // A dot at the very start of a name does not begin an extension, so the suffix goes at the end.
  // Otherwise the result would be -warm.hidden, a different and visible file.
  EXPECT_EQ(output_path(".hidden", suffix), ".hidden-warm");
  // The last dot of the file name decides, and dots in folders don't count: c.tar stays together,
  // takes -warm, and .png follows.
  EXPECT_EQ(output_path("a.b/c.tar.png", suffix), "a.b/c.tar-warm.png");
  EXPECT_EQ(output_path("dir/photo.jpg", folder), "out/photo.jpg");
  EXPECT_EQ(output_path("dir/photo.jpg", in_place), "dir/photo.jpg");
}

TEST(BatchNaming, FormatsFromMagicBytes) {
  // The length is passed along with the bytes, so a head may hold zero bytes and detection has to
  // stay within the size it is given.
  const auto format = [](const std::string& head) {
    return detect_format(reinterpret_cast<const unsigned char*>(head.data()), head.size());
  };
  EXPECT_EQ(format(std::string("\x89PNG\r\n\x1a\n....", 12)), ImageFormat::PNG);
  EXPECT_EQ(format("\xff\xd8\xff\xe0"), ImageFormat::JPEG);
  EXPECT_EQ(format("GIF89a.."), ImageFormat::GIF);
  // The explicit length of 4 keeps the final zero byte. Built from the bare literal, the string
  // would end after three bytes and lack part of the TIFF signature.
  EXPECT_EQ(format(std::string("II*\0", 4)), ImageFormat::TIFF);
  // The four bytes between RIFF and WEBP are the container's size. They are arbitrary here, so
  // detection must look past them.
  EXPECT_EQ(format("RIFF\x10\x20\x30\x40WEBPVP8 "), ImageFormat::WEBP);
  EXPECT_EQ(format("not an image"), ImageFormat::UNKNOWN);
  // An empty file gives a size of 0 and must come out as unknown without a byte being read.
  EXPECT_EQ(format(""), ImageFormat::UNKNOWN);
  // For a known format the extension follows the format and not the name, so jpeg becomes jpg. For
  // an unknown one it comes from the name, in lower case and without the quote and semicolon.
  EXPECT_EQ(format_extension(ImageFormat::JPEG, "photo.jpeg"), "jpg");
  EXPECT_EQ(format_extension(ImageFormat::UNKNOWN, "scan.P\"N;M"), "pnm");
}

TEST(BatchNaming, PrintableEscapesControlsAndBrokenUtf8) {
  // Valid UTF-8, quotes and backslashes pass unchanged. As a backslash is not doubled, the result
  // is for people to read and can't be turned back into the name with certainty.
  EXPECT_EQ(printable("é日本 \"q\" \\"), "é日本 \"q\" \\");
  // Control characters are escaped so that a file name can't break a line of output or, as with
  // this escape sequence, make the terminal clear its screen.
  EXPECT_EQ(printable("new\nline\x1b[2J"), "new\\x0Aline\\x1B[2J");
  // The byte FF does not occur in UTF-8, and C3 opens a two-byte character whose second byte is
  // absent. Each is escaped by itself.
  EXPECT_EQ(printable("bad\xff\xc3"), "bad\\xFF\\xC3");
}

TEST(BatchScript, QuotesOnlyWorkFolderPaths) {
  const std::vector<BatchJob> jobs = {
      {"/tmp/w/in-0.png", "/tmp/w/out-0.png", ImageFormat::PNG, {}, {}}};
  const std::string script = batch_script("/tmp/w", jobs, {0.5, 30, 0}, 90);
  // The status path is not part of the job. The script makes it from the work folder and the job's
  // position, so job 0 gets status-0.
  EXPECT_NE(script.find(
                "(qt-job \"/tmp/w/status-0\" \"/tmp/w/in-0.png\" \"/tmp/w/out-0.png\" \"png\" \"\" "
                "\"\")"),
            std::string::npos);
  // The quote in this path would end the Scheme string early and let the rest run as code. The
  // script builder is expected to throw instead of escaping it, for either GIMP version.
  const std::vector<BatchJob> hostile = {
      {"/tmp/w/x\"))(gimp-quit 0)((\".png", "/tmp/w/o.png", ImageFormat::PNG, {}, {}}};
  EXPECT_THROW(batch_script("/tmp/w", hostile, {0.5, 30, 0}, 90), std::logic_error);
  // Even a space is refused, so the check is stricter than Scheme's quoting needs. The accepted
  // path below has just letters, digits, slashes, dashes and a dot.
  EXPECT_FALSE(safe_for_script("/tmp/a b"));
  EXPECT_THROW(batch_script("/tmp/w", hostile, {0.5, 30, 0}, 90, 3), std::logic_error);
  EXPECT_TRUE(safe_for_script("/tmp/quorvant-batch-AbC123/in-7.jpg"));
}

// Both GIMP versions: every layer inside groups, the PNG defaults asked for
// once per batch however many files, transparent pixels' colour kept, and
// GIMP 3's own calling conventions.
// An XCF made for --light records the light: the script carries its text,
// and none for a run without one.
TEST(BatchScript, CarriesTheLightForAnXcfsRecord) {
  const std::vector<BatchJob> jobs = {
      {"/tmp/w/in-0.xcf", "/tmp/w/out-0.xcf", ImageFormat::XCF, {}, {}}};
  // The record has to reach the script in the same form for GIMP 2 and GIMP 3, so both are built.
  for (int major : {2, 3}) {
    // The text holds the light's kelvin first and the intended kelvin second, with one space
    // between: 4000 and 5000 give 4000 5000.
    EXPECT_NE(batch_script("/tmp/w", jobs, {-0.3, 33, 0}, 90, major, false, {true, 4000, 5000})
                  .find("(define qt-light-parasite-text \"4000 5000\")"),
              std::string::npos);
    // Without a light the definition is still written, with an empty string, so the name is bound
    // in every script this test builds.
    EXPECT_NE(batch_script("/tmp/w", jobs, {-0.3, 33, 0}, 90, major)
                  .find("(define qt-light-parasite-text \"\")"),
              std::string::npos);
  }
}

// GIMP's words for a failed quorvant-temperature-auto hold the plug-in's
// reason when it declined; any other failure holds none.
TEST(BatchScript, KnowsADeclineByItsReason) {
  const std::string failed = "Procedure execution of quorvant-temperature-auto failed: ";
  // Each verdict has two wordings, the plug-in's and the command's. GIMP's failure text carries
  // the first, and the lookup is expected to answer with the second.
  for (AutoVerdict verdict : {AutoVerdict::NothingToGoBy, AutoVerdict::NotALight,
                              AutoVerdict::TooStrong, AutoVerdict::TooFewGreys}) {
    const char* reason = auto_declined_message(verdict);
    EXPECT_STREQ(declined_reason_in(failed + reason), auto_declined_command_message(verdict));
  }
  // These failures give no reason: an error of GIMP's own, no text at all, and the prefix with
  // nothing after it. A null result lets a caller tell them from a decline.
  for (const std::string& other :
       {failed + "Procedure 'quorvant-temperature-auto' has been called with an invalid ID",
        std::string(""), failed})
    EXPECT_EQ(declined_reason_in(other), nullptr) << other;
}

TEST(BatchScript, BothGimpVersions) {
  std::vector<BatchJob> jobs;
  for (int i = 0; i < 5; ++i)
    jobs.push_back({"/tmp/w/in-" + std::to_string(i) + ".png",
                    "/tmp/w/out-" + std::to_string(i) + ".png",
                    ImageFormat::PNG,
                    {},
                    {}});
  // Moves on by one character after each hit, so overlapping matches would be counted too.
  const auto count = [](const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; ++at) ++n;
    return n;
  };
  const std::string two = batch_script("/tmp/w", jobs, {0.5, 30, 0}, 90, 2);
  // Five jobs still ask for the defaults once, which shows that the request stands outside the
  // part written for each job.
  EXPECT_EQ(count(two, "(file-png-get-defaults)"), 1u);
  EXPECT_NE(two.find("gimp-item-get-children"), std::string::npos);
  EXPECT_NE(two.find("(list-ref d 7) 1)"), std::string::npos) << "transparent colour saved";
  EXPECT_EQ(two.find("script-fu-use-v3"), std::string::npos);
  const std::string three = batch_script("/tmp/w", jobs, {0.5, 30, 0}, 90, 3);
  // A position of 0 means the switch is the very first thing in the script. It has to come before
  // the calls whose behaviour it changes.
  EXPECT_EQ(three.find("(script-fu-use-v3)"), 0u);
  // GIMP 3 takes procedure arguments by name, written with #: in front, so these checks look for
  // names where the GIMP 2 script relies on position.
  EXPECT_NE(three.find("#:drawables (vector layer)"), std::string::npos);
  EXPECT_NE(three.find("#:save-transparent #t"), std::string::npos);
  EXPECT_NE(three.find("#:sub-sampling \"sub-sampling-1x1\""), std::string::npos);
  EXPECT_NE(three.find("#:progressive #f"), std::string::npos);
  EXPECT_NE(three.find("gimp-item-get-children"), std::string::npos);
  // The newline and parenthesis in the pattern limit the count to calls that begin a line, so a
  // mention of qt-job inside a line adds nothing.
  for (const std::string& script : {two, three}) EXPECT_EQ(count(script, "\n(qt-job "), 5u);
}

TEST(BatchGimp, MessagesLeaveOutThePluginsTrace) {
  const std::string log =
      "\nL315: **** Begin of temperature: **** \nL326: Channels: 3\n\n"
      "GIMP-Warning: Premature end of JPEG file\nLater: a real line\n";
  // Lines made of L, a number and a colon are dropped along with the blank ones. The last line
  // also begins with L and has a colon, but no number, so it must stay.
  EXPECT_EQ(gimp_messages(log), "GIMP-Warning: Premature end of JPEG file\nLater: a real line\n");
  EXPECT_NE(gimp_failure_reason("locked", {}).find("contents are locked"), std::string::npos);
  // The GIMP without the plug-in is named, so a user knows which to install for.
  EXPECT_NE(gimp_failure_reason("missing", {"some-gimp-console", 3, "9.8.7"})
                .find("not installed for this GIMP (GIMP 9.8.7, some-gimp-console)"),
            std::string::npos);
}

// Extended WebP files put a header (and an alpha chunk) before the image
// chunk; TIFF's compression tag may name one the saver cannot write.
TEST(SourceCoding, ReadsTheImageChunkAndTheCompressionTag) {
  using namespace std::string_literals;
  // Joins ready-made chunks into a WebP file. The size field is little-endian and counts from WEBP
  // onward, without the eight bytes before it. With the 18-byte VP8X chunk and the 10-byte VP8L
  // chunk below, it is 4 + 18 + 10 = 32.
  const auto webp = [](std::vector<std::string> chunks) {
    std::string body = "WEBP"s;
    for (const std::string& c : chunks) body += c;
    const size_t size = body.size();
    return "RIFF"s + char(size & 0xff) + char(size >> 8 & 0xff) + char(size >> 16 & 0xff) +
           char(size >> 24) + body;
  };
  const auto coded = [](ImageFormat format, const std::string& bytes) {
    return source_coding_of(format, memory_source(bytes));
  };
  // The s suffix keeps the zero bytes inside the literal, where a plain C string would end at the
  // first one. The size field says 10, matching the ten bytes added after it.
  const std::string vp8x = "VP8X\x0a\0\0\0"s + std::string(10, '\x10');
  // A reader that skipped 3 bytes here and not 4 would look for the next chunk one byte early and
  // fail to recognise it.
  const std::string alph = "ALPH\x03\0\0\0abc\0"s;  // odd size: padded
  EXPECT_TRUE(coded(ImageFormat::WEBP, webp({vp8x, "VP8L\x01\0\0\0x\0"s})).webp_lossless);
  EXPECT_FALSE(coded(ImageFormat::WEBP, webp({vp8x, alph, "VP8 \x01\0\0\0x\0"s})).webp_lossless);
  // The chunk's name is there but its size is not. Such a cut must give the plain answer, not a
  // read past the end.
  EXPECT_FALSE(coded(ImageFormat::WEBP, webp({"VP8L"s})).webp_lossless) << "a chunk cut short";

  // Little-endian TIFF, its directory at 8: one entry, Compression (259),
  // SHORT, count 1, value 34712 (JPEG 2000, which the saver does not write).
  const std::string tiff =
      "II*\0\x08\0\0\0\x01\0\x03\x01\x03\0\x01\0\0\0\x98\x87\0\0"s + std::string(8, '\0');
  // The value bytes 98 87 are little-endian for 0x8798, which is 34712. The first four of the
  // closing zeros stand where the offset of the next directory goes, and zero ends the list.
  const SourceCoding jp2k = coded(ImageFormat::TIFF, tiff);
  EXPECT_EQ(jp2k.tiff_compression(), TiffCompression::Jp2k);
  EXPECT_EQ(tiff_compression_name(jp2k.tiff_compression_tag), "JPEG 2000");
}

// Files decoded whole wait for their share of the budget; one above the
// whole budget waits for all of it, and so runs alone.
TEST(MemoryBudget, AFileWaitsUntilItsShareIsFree) {
  MemoryBudget budget(100);
  // take returns the amount granted, which can be less than was asked. That amount is what has to
  // be given back.
  const uint64_t first = budget.take(70);
  // The flags are atomic because this thread reads them while the other may be writing. The
  // amounts are plain integers and so are read only after join.
  std::atomic<bool> second_started{false}, big_started{false};
  uint64_t second = 0, big = 0;
  std::thread waiting([&] {
    second = budget.take(50);
    second_started = true;
  });
  // The pause gives a wrong early grant time to show itself. A correct budget passes however late
  // the thread starts.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(second_started) << "50 taken while only 30 were free";
  // With 70 out, 30 were free and 50 did not fit. Returning the 70 frees all 100, so the waiting
  // thread can go on and the join ends.
  budget.give_back(first);
  waiting.join();
  EXPECT_EQ(second, 50u);
  std::thread above_the_budget([&] {
    // Asking for 1000 from a budget of 100 would wait forever if taken literally. It is cut to
    // 100, which still can't be granted while the second file holds 50.
    big = budget.take(1000);
    big_started = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(big_started) << "a file above the budget ran beside another";
  budget.give_back(second);
  above_the_budget.join();
  EXPECT_EQ(big, 100u);
  budget.give_back(big);
  // The whole budget can be had at once just when everything was returned. A lost share would
  // leave this call waiting instead of failing the comparison.
  EXPECT_EQ(budget.take(100), 100u);
}

// What a file takes of the budget covers what it was measured to hold at its
// peak (bench/whole_decode_memory.sh: the peak above the command on a tiny
// image, the larger of libvips 8.14 and 8.16, -t or --auto, photo content
// with and without noise), without asking for more than twice that.
TEST(MemoryBudget, EachKindTakesWhatItWasMeasuredToHold) {
  constexpr uint64_t MB = uint64_t{1} << 20;
  // In these rows the second flag is set for the lossy WebPs alone, and the third for the RGBA
  // images and the GIF. The last two numbers are width and height, so 4000 x 3000 is 12
  // megapixels.
  const struct {
    const char* kind;
    MemoryProfile file;
    uint64_t measured;
  } cases[] = {
      {"lossless RGB WebP, 12 MP", {ImageFormat::WEBP, true, false, false, 4000, 3000}, 500 * MB},
      {"lossless RGBA WebP, 12 MP", {ImageFormat::WEBP, true, false, true, 4000, 3000}, 620 * MB},
      {"lossless RGBA WebP, 3 MP", {ImageFormat::WEBP, true, false, true, 2000, 1500}, 180 * MB},
      {"lossy RGB WebP, 12 MP", {ImageFormat::WEBP, true, true, false, 4000, 3000}, 275 * MB},
      {"lossy RGBA WebP, 12 MP", {ImageFormat::WEBP, true, true, true, 4000, 3000}, 325 * MB},
      {"GIF, 12 MP", {ImageFormat::GIF, true, false, true, 4000, 3000}, 268 * MB},
      {"interlaced RGB PNG, 12 MP", {ImageFormat::PNG, true, false, false, 4000, 3000}, 75 * MB},
      {"interlaced RGBA PNG, 12 MP", {ImageFormat::PNG, true, false, true, 4000, 3000}, 98 * MB},
      {"JPEG, 12 MP", {ImageFormat::JPEG, false, false, false, 4000, 3000}, 100 * MB},
  };
  for (const auto& c : cases) {
    // The two checks form a band. Too low an estimate would let files run together that don't fit
    // in memory, and too high a one would make them wait for nothing. For the first row the
    // estimate must lie between 500 and 1000 MB.
    EXPECT_GE(held_bytes(c.file), c.measured) << c.kind;
    EXPECT_LE(held_bytes(c.file), 2 * c.measured) << c.kind;
  }
  // The first flag is off here, as in the JPEG row, yet the JPEG must still be charged. The format
  // therefore matters as well as the flag.
  EXPECT_EQ(held_bytes({ImageFormat::PNG, false, false, true, 4000, 3000}), 0u)
      << "a streamed PNG holds a few rows";
}

}  // namespace
