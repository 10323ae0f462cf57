// quorvant-temperature-batch against a real GIMP: a folder of fixtures in
// several formats and hostile names, processed in one call; every result
// decoded by GIMP again and compared with the pure transform of the decoded
// input. GIMP itself makes and decodes the fixtures, so the comparison sees
// exactly what GIMP sees.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>

#include "fixtures.h"
#include "gimp_session.h"
#include "process.h"

namespace {

const TemperatureVals SETTINGS = {0.45, 40, 3};

struct Decoded {
  int bpp = 0, width = 0, height = 0;
  std::vector<unsigned char> bytes;
};

Fixture smooth_fixture(int width, int height) {
  Fixture f{width, height, 3, {}};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      f.bytes.push_back(static_cast<unsigned char>(40 + 6 * x));
      f.bytes.push_back(static_cast<unsigned char>(60 + 5 * y));
      f.bytes.push_back(static_cast<unsigned char>(150 - 2 * x));
    }
  return f;
}

Fixture few_colours(int width, int height) {
  static const unsigned char palette[6][3] = {{200, 40, 40},  {40, 200, 40}, {40, 40, 200},
                                              {230, 220, 90}, {90, 90, 90},  {10, 130, 160}};
  Fixture f{width, height, 3, {}};
  for (int i = 0; i < width * height; ++i)
    for (int c = 0; c < 3; ++c) f.bytes.push_back(palette[(i * 7 + i / width) % 6][c]);
  return f;
}

std::string layer_of(const Fixture& f, const char* type) {
  return "(make-layer " + std::to_string(f.width) + " " + std::to_string(f.height) + " " + type +
         " " + scheme_bytes(f.bytes) + ")";
}

const char DECODE[] = R"SCHEME(
(define (decode path raw key)
  (let* ((image (car (gimp-file-load RUN-NONINTERACTIVE path path)))
         (layer (car (gimp-image-get-active-drawable image))))
    (if (not (= (car (gimp-image-base-type image)) RGB)) (gimp-image-convert-rgb image))
    (emit key (car (gimp-drawable-bpp layer)) (car (gimp-drawable-width layer))
          (car (gimp-drawable-height layer)))
    (file-raw-save RUN-NONINTERACTIVE image layer raw raw)
    (gimp-image-delete image)))
(define (save-fixture made path)
  (gimp-file-save RUN-NONINTERACTIVE (car made) (cadr made) path path)
  (gimp-image-delete (car made)))
)SCHEME";

// The fixtures GIMP writes, by file name; the hostile names are copies of
// rgb.png made afterwards.
const std::vector<std::string> FIXTURES = {"rgb.png", "rgba.png", "photo.jpg", "gray.png",
                                           "indexed.gif"};
const std::vector<std::string> HOSTILE = {"x\"))(gimp-quit 0)((\".png",
                                          "sp ace 'q' \\ back\\\\slash \xc3\xa9\xe6\x97\xa5.png",
                                          "-dash.png", "new\nline.png", "$(touch pwned).png"};

std::string result_name(const std::string& input) {
  const size_t dot = input.find_last_of('.');
  return input.substr(0, dot) + "-temperature" + input.substr(dot);
}

std::set<std::string> folder_entries(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

void copy_file(const std::string& from, const std::string& to) {
  std::ofstream(to, std::ios::binary) << read_file(from);
}

struct Session {
  std::string profile, files, out_dir;
  GimpBatchResult made, checked;
  ProcessResult batch, to_folder, in_place, refused;
  std::set<std::string> entries_after;
  std::map<std::string, Decoded> decoded;  // key: "in:NAME" or "out:NAME"
};

Session* run_everything() {
  auto* s = new Session;
  s->profile = make_temp_dir("quorvant-batch-test");
  s->files = s->profile + "/files";
  s->out_dir = s->profile + "/results";
  mkdir(s->files.c_str(), 0755);
  const std::string& F = s->files;

  std::string make = DECODE;
  make += "(save-fixture " + layer_of(make_fixture(23, 17, 3, 1), "RGB-IMAGE") + " \"" + F +
          "/rgb.png\")\n";
  make += "(save-fixture " + layer_of(make_fixture(19, 13, 4, 2), "RGBA-IMAGE") + " \"" + F +
          "/rgba.png\")\n";
  make += "(let ((made " + layer_of(smooth_fixture(32, 24), "RGB-IMAGE") +
          ")) (file-jpeg-save RUN-NONINTERACTIVE (car made) (cadr made) \"" + F +
          "/photo.jpg\" \"x.jpg\" 0.95 0 1 0 \"\" 2 1 0 0) (gimp-image-delete (car made)))\n";
  Fixture gray{16, 8, 1, {}};
  for (int i = 0; i < 128; ++i) gray.bytes.push_back(static_cast<unsigned char>(i * 2));
  make += "(save-fixture " + layer_of(gray, "GRAY-IMAGE") + " \"" + F + "/gray.png\")\n";
  make += "(let ((made " + layer_of(few_colours(12, 10), "RGB-IMAGE") +
          ")) (gimp-image-convert-indexed (car made) CONVERT-DITHER-NONE CONVERT-PALETTE-GENERATE "
          "16 FALSE FALSE \"\") (save-fixture made \"" +
          F + "/indexed.gif\"))\n";
  for (const std::string& name : FIXTURES)
    make += "(decode \"" + F + "/" + name + "\" \"" + s->profile + "/in-" + name + ".raw\" \"in-" +
            name + "\")\n";
  s->made = run_gimp_batch(make, s->profile);

  std::ofstream(F + "/broken.png") << "this is not an image\n";
  for (const std::string& name : HOSTILE) copy_file(F + "/rgb.png", F + "/" + name);
  copy_file(F + "/rgb.png", F + "/in-place.png");

  const std::vector<std::string> env = {"GIMP2_DIRECTORY=" + s->profile};
  const std::string batch = QUORVANT_BATCH_PATH;
  std::vector<std::string> args = {batch, "-t", "0.45", "-a", "40", "-e", "3", "--"};
  for (const std::string& name : HOSTILE) args.push_back(F + "/" + name);
  for (const std::string& name : FIXTURES) args.push_back(F + "/" + name);
  args.push_back(F + "/broken.png");
  s->batch = run_program(args, env, s->profile);
  s->entries_after = folder_entries(F);

  s->to_folder =
      run_program({batch, "--temperature=0.45", "--angle=40", "--exposure=3", "--output-dir",
                   s->out_dir, "--suffix", "", F + "/rgb.png", F + "/rgba.png"},
                  env, s->profile);
  s->in_place =
      run_program({batch, "-t", "0.45", "-a", "40", "-e", "3", "--in-place", F + "/in-place.png"},
                  env, s->profile);
  s->refused = run_program({batch, "-t", "2", F + "/rgb.png"}, env, s->profile);

  // Decode every result through plain links, since the names are hostile.
  std::string check = DECODE;
  int n = 0;
  std::map<std::string, std::string> checked;  // key -> path
  for (const std::string& name : HOSTILE) checked["out:" + name] = F + "/" + result_name(name);
  for (const std::string& name : FIXTURES) checked["out:" + name] = F + "/" + result_name(name);
  checked["folder:rgb.png"] = s->out_dir + "/rgb.png";
  checked["folder:rgba.png"] = s->out_dir + "/rgba.png";
  checked["in-place"] = F + "/in-place.png";
  std::map<std::string, std::string> raw_of;
  for (const auto& [key, path] : checked) {
    const std::string ext = path.substr(path.find_last_of('.'));
    const std::string link = s->profile + "/check-" + std::to_string(n) + ext;
    raw_of[key] = s->profile + "/check-" + std::to_string(n) + ".raw";
    symlink(path.c_str(), link.c_str());
    check +=
        "(decode \"" + link + "\" \"" + raw_of[key] + "\" \"check-" + std::to_string(n++) + "\")\n";
  }
  s->checked = run_gimp_batch(check, s->profile);

  const auto load = [](const GimpBatchResult& r, const std::string& key, const std::string& raw) {
    Decoded d;
    const auto found = r.emitted.find(key);
    if (found != r.emitted.end()) {
      const std::vector<std::string> w = words(found->second[0]);
      d.bpp = std::stoi(w.at(0));
      d.width = std::stoi(w.at(1));
      d.height = std::stoi(w.at(2));
      const std::string bytes = read_file(raw);
      d.bytes.assign(bytes.begin(), bytes.end());
    }
    return d;
  };
  for (const std::string& name : FIXTURES)
    s->decoded["in:" + name] = load(s->made, "in-" + name, s->profile + "/in-" + name + ".raw");
  n = 0;
  for (const auto& entry : checked)
    s->decoded[entry.first] = load(s->checked, "check-" + std::to_string(n++), raw_of[entry.first]);
  return s;
}

std::vector<unsigned char> transformed(const Decoded& d) {
  return expected_bytes(Fixture{d.width, d.height, d.bpp, d.bytes}, SETTINGS);
}

// GIMP's PNG export writes fully transparent pixels as zeros, so their colour
// is not compared; their alpha is.
std::vector<unsigned char> visible(std::vector<unsigned char> bytes, int bpp) {
  if (bpp == 4)
    for (size_t i = 0; i + 3 < bytes.size(); i += 4)
      if (bytes[i + 3] == 0) bytes[i] = bytes[i + 1] = bytes[i + 2] = 0;
  return bytes;
}

class BatchCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s = run_everything(); }
  static void TearDownTestSuite() { delete s; }
  void SetUp() override {
    ASSERT_TRUE(s->made.finished) << s->made.errors;
    ASSERT_TRUE(s->checked.finished) << s->checked.errors;
  }
  static Session* s;
};

Session* BatchCommand::s = nullptr;

TEST_F(BatchCommand, LosslessResultsEqualThePureTransformOfTheDecodedInput) {
  for (const std::string name : {"rgb.png", "rgba.png", "gray.png", "indexed.gif"}) {
    const Decoded& in = s->decoded["in:" + name];
    const Decoded& out = s->decoded["out:" + name];
    ASSERT_GT(in.bytes.size(), 0u) << name;
    EXPECT_EQ(out.bpp, in.bpp) << name << ": alpha must be kept, gray and indexed become RGB";
    EXPECT_EQ(visible(out.bytes, out.bpp), visible(transformed(in), in.bpp)) << name;
  }
  EXPECT_EQ(s->decoded["in:rgba.png"].bpp, 4);
  EXPECT_EQ(s->decoded["in:gray.png"].bpp, 3);
}

TEST_F(BatchCommand, JpegResultIsTheTransformWithinCompressionError) {
  const Decoded& in = s->decoded["in:photo.jpg"];
  const Decoded& out = s->decoded["out:photo.jpg"];
  const std::vector<unsigned char> expected = transformed(in);
  ASSERT_EQ(out.bytes.size(), expected.size());
  double error = 0, shift = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    error += std::abs(int(out.bytes[i]) - int(expected[i]));
    shift += std::abs(int(in.bytes[i]) - int(expected[i]));
  }
  error /= double(expected.size());
  shift /= double(expected.size());
  EXPECT_LT(error, 2.0);
  EXPECT_GT(shift, 8.0) << "the settings should move pixels far more than JPEG does";
}

TEST_F(BatchCommand, HostileNamesAreJustFiles) {
  const Decoded& in = s->decoded["in:rgb.png"];
  for (const std::string& name : HOSTILE)
    EXPECT_EQ(s->decoded["out:" + name].bytes, transformed(in)) << name;
  std::set<std::string> expected = {"broken.png", "in-place.png"};
  for (const std::string& name : FIXTURES) expected.insert({name, result_name(name)});
  for (const std::string& name : HOSTILE) expected.insert({name, result_name(name)});
  EXPECT_EQ(s->entries_after, expected) << "a name had an effect beyond its own file";
  EXPECT_EQ(access("pwned", F_OK), -1);
}

TEST_F(BatchCommand, ReportsEachFileFailuresAndASummary) {
  const std::string& out = s->batch.output;
  EXPECT_EQ(s->batch.exit_status, 1) << out << s->batch.errors;
  // broken.png looks readable, so GIMP gets to try it.
  EXPECT_EQ(out.find("Starting GIMP for 11 files"), 0u) << out;
  EXPECT_NE(out.find("GIMP ready after"), std::string::npos);
  EXPECT_NE(out.find("[11/11] " + s->files + "/broken.png: FAILED: GIMP could not open it"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("gray.png: 16 x 8, 0.0 MP, "), std::string::npos) << out;
  EXPECT_NE(out.find("(converted from gray to RGB)"), std::string::npos) << out;
  EXPECT_NE(out.find("(converted from indexed to RGB)"), std::string::npos) << out;
  EXPECT_NE(out.find("new\\x0Aline.png: 23 x 17"), std::string::npos) << out;
  EXPECT_NE(out.find("10 of 11 files done, 1 failed, in "), std::string::npos) << out;
}

TEST_F(BatchCommand, OutputFolderAndInPlace) {
  EXPECT_EQ(s->to_folder.exit_status, 0) << s->to_folder.output << s->to_folder.errors;
  EXPECT_EQ(s->decoded["folder:rgb.png"].bytes, transformed(s->decoded["in:rgb.png"]));
  EXPECT_EQ(visible(s->decoded["folder:rgba.png"].bytes, 4),
            visible(transformed(s->decoded["in:rgba.png"]), 4));
  EXPECT_EQ(s->in_place.exit_status, 0) << s->in_place.output << s->in_place.errors;
  EXPECT_EQ(s->decoded["in-place"].bytes, transformed(s->decoded["in:rgb.png"]));
}

TEST_F(BatchCommand, BadValuesAreRefusedBeforeGimpStarts) {
  EXPECT_EQ(s->refused.exit_status, 2);
  EXPECT_NE(s->refused.errors.find("--temperature must be a number from -1 to 1"),
            std::string::npos)
      << s->refused.errors;
  EXPECT_EQ(s->refused.output, "");
}

}  // namespace
