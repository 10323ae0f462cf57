// SPDX-License-Identifier: GPL-3.0-or-later
// quorvant-temperature-batch against a real GIMP 2.10: a folder of fixtures
// in several formats and hostile names, processed in one call; every result
// decoded by GIMP again and compared with the pure transform of the decoded
// input, and the libvips path's results with the GIMP path's. GIMP itself
// makes and decodes the fixtures, so the comparisons see what GIMP sees.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "auto_cases.h"
#include "batch/record/read_record.h"
#include "batch/record/xmp_record.h"
#include "batch_support.h"
#include "fixtures.h"
#include "gimp_route_records.h"
#include "gimp_session.h"
#include "light_charts.h"
#include "process.h"

namespace {

// A single setup has GIMP make the fixtures, runs the batch program over them in many ways, and
// has GIMP decode the results; the tests then compare what the Session holds. Decoded pixels are
// filed under keys such as "in:rgb.png" and "out:rgb.png", so input and result can be paired by
// name. The setup depends on its order: fixtures are decoded before the command runs, copies are
// taken before in-place work, and the check script comes after the runs whose results it reads.
// The values here must agree with the -t, -a and -e texts on the command lines, since the expected
// pixels are computed from them.
const TemperatureVals SETTINGS = {0.45, 40, 3};

// One image as GIMP or djpeg decoded it, with bpp counting channel bytes per pixel. A default one,
// all zeros and no bytes, stands for an image that could not be obtained, so tests check the size
// before trusting an equality.
struct Decoded {
  int bpp = 0, width = 0, height = 0;
  std::vector<unsigned char> bytes;
};

// Gradients without edges, which JPEG compresses with little loss. The factors bound the size: at
// 32 x 24 red ends at 40 + 6 * 31 = 226 and green at 60 + 5 * 23 = 175, but a width above 36 or a
// height above 40 would pass 255 and wrap in the byte.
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

// Six colours fit the limit of 16 given to the indexed conversion, so the palette can hold them
// without change. Multiplying by 7 steps one colour per pixel modulo 6, and i / width shifts each
// row by one more: at width 12, pixel 0 takes colour 0 and pixel 12, below it, takes (84 + 1) % 6
// = 1. Without the shift the columns would be uniform.
Fixture few_colours(int width, int height) {
  static const unsigned char palette[6][3] = {{200, 40, 40},  {40, 200, 40}, {40, 40, 200},
                                              {230, 220, 90}, {90, 90, 90},  {10, 130, 160}};
  Fixture f{width, height, 3, {}};
  for (int i = 0; i < width * height; ++i)
    for (int c = 0; c < 3; ++c) f.bytes.push_back(palette[(i * 7 + i / width) % 6][c]);
  return f;
}

// Gives a Scheme expression, not a layer: when GIMP evaluates it, it yields a list of image and
// layer, which the script takes apart with car and cadr. The channels in f must match the type
// named.
std::string layer_of(const Fixture& f, const char* type) {
  return "(make-layer " + std::to_string(f.width) + " " + std::to_string(f.height) + " " + type +
         " " + scheme_bytes(f.bytes) + ")";
}

// The script relies on make-layer, emit and emit-pixels from the session. decode emits channels,
// width and height under its key and writes the pixels to a raw file; it converts to RGB only when
// needed, since GIMP refuses to convert an image that is RGB already. decode-layers emits the
// layers under key-0, key-1 and so on, top first, and their count under the key itself.
// save-grouped puts b over a in a group and c above the group, so c is layer 0.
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
; Every layer of an XCF, those in groups too, in stacking order.
(define (decode-layers path key)
  (let ((image (car (gimp-file-load RUN-NONINTERACTIVE path path))) (n 0))
    (define (walk items)
      (let loop ((i 0))
        (if (< i (vector-length items))
            (let ((item (vector-ref items i)))
              (if (= 1 (car (gimp-item-is-group item)))
                  (walk (cadr (gimp-item-get-children item)))
                  (begin (emit-pixels (string-append key "-" (number->string n)) item)
                         (set! n (+ n 1))))
              (loop (+ i 1))))))
    (walk (cadr (gimp-image-get-layers image)))
    (emit key n)
    (gimp-image-delete image)))
; An 8 x 6 RGB layer's pixels from 48 triples of bytes.
(define (set-pixels layer bytes)
  (let loop ((i 0))
    (if (< i 48)
        (begin (gimp-drawable-set-pixel layer (modulo i 8) (quotient i 8) 3
                                        (vector (vector-ref bytes (* i 3))
                                                (vector-ref bytes (+ 1 (* i 3)))
                                                (vector-ref bytes (+ 2 (* i 3)))))
               (loop (+ i 1))))))
; A group holding two layers, under a plain layer.
(define (save-grouped path a b c)
  (let* ((image (car (gimp-image-new 8 6 RGB)))
         (group (car (gimp-layer-group-new image))))
    (gimp-image-insert-layer image group 0 0)
    (for-each (lambda (bytes parent)
                (let ((layer (car (gimp-layer-new image 8 6 RGB-IMAGE "l" 100 LAYER-MODE-NORMAL))))
                  (gimp-image-insert-layer image layer parent 0)
                  (set-pixels layer bytes)))
              (list a b c) (list group group 0))
    (gimp-xcf-save 0 image (car (gimp-image-get-active-drawable image)) path path)
    (gimp-image-delete image)))
; Two layers, the upper one with its pixels locked.
(define (save-locked path a b)
  (let ((image (car (gimp-image-new 8 6 RGB))))
    (for-each (lambda (bytes locked)
                (let ((layer (car (gimp-layer-new image 8 6 RGB-IMAGE "l" 100 LAYER-MODE-NORMAL))))
                  (gimp-image-insert-layer image layer 0 0)
                  (set-pixels layer bytes)
                  (gimp-item-set-lock-content layer locked)))
              (list a b) (list FALSE TRUE))
    (gimp-xcf-save 0 image (car (gimp-image-get-active-drawable image)) path path)
    (gimp-image-delete image)))
)SCHEME";

// The fixtures GIMP writes, by file name; the hostile names are copies of
// rgb.png made afterwards.
const std::vector<std::string> FIXTURES = {"rgb.png", "rgba.png", "photo.jpg", "gray.png",
                                           "indexed.gif"};
// Each name would do something if it were pasted unescaped: the first closes a Scheme string and
// quits GIMP, the last is a shell command that creates a file, and the others hold quotes,
// backslashes, non-ASCII letters, a leading dash or a line break.
const std::vector<std::string> HOSTILE = {"x\"))(gimp-quit 0)((\".png",
                                          "sp ace 'q' \\ back\\\\slash \xc3\xa9\xe6\x97\xa5.png",
                                          "-dash.png", "new\nline.png", "$(touch pwned).png"};

// Puts the command's default suffix before the last dot: rgb.png becomes rgb-temperature.png. The
// name must contain a dot, or the second substr throws.
std::string result_name(const std::string& input) {
  const size_t dot = input.find_last_of('.');
  return input.substr(0, dot) + "-temperature" + input.substr(dot);
}

// A folder that cannot be opened gives the same empty set as an empty one, so a test expecting no
// results passes in both cases.
std::set<std::string> folder_entries(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

// The temporary stream is destroyed at the end of the statement, which closes the file, so the
// copy is complete on return. No shell is involved, so the hostile names need no quoting.
void copy_file(const std::string& from, const std::string& to) {
  std::ofstream(to, std::ios::binary) << read_file(from);
}

// The evidence from the setup. profile is the temporary folder that also serves as GIMP's profile,
// and the other paths lie below it. A ProcessResult holds the status and output of one run of the
// command.
struct Session {
  std::string profile, files, out_dir, gimp_dir, work_tmp;
  GimpBatchResult made, checked;
  ProcessResult batch, to_folder, in_place, refused, via_gimp, damaged, grouped, bare, bare_verbose,
      deep, coded, first_run, second_run;
  std::string rerun_dir;
  std::vector<std::string> coded_faults;
  std::vector<AutoCase> auto_cases;
  ProcessResult auto_vips, auto_gimp, auto_grouped, locked;
  ProcessResult light_vips, light_gimp;
  RecordsRun records;
  std::vector<std::string> high_bit;
  // Kept apart from the ProcessResults because this run is forked by hand, so that it can be
  // signalled while it works.
  int stopped_status = -1;
  std::string stopped_output;
  std::vector<std::string> left_after_stop;  // work folders and GIMP processes
  // A listing taken right after the run on damaged files, in which a result or a partial file
  // would show.
  std::set<std::string> damaged_entries;
  std::set<std::string> entries_after;
  std::map<std::string, Decoded> decoded;  // key: "in:NAME" or "out:NAME"
};

// The caller owns the Session returned. Failures inside are not asserted here; SetUp and the
// single tests look for them.
Session* run_everything() {
  auto* s = new Session;
  s->profile = make_temp_dir("quorvant-batch-test");
  s->files = s->profile + "/files";
  s->out_dir = s->profile + "/results";
  mkdir(s->files.c_str(), 0755);
  const std::string& F = s->files;

  // The fixture commands are collected in one script, so GIMP starts once for them. Each statement
  // deletes its image after saving.
  std::string make = DECODE;
  make += "(save-fixture " + layer_of(make_fixture(23, 17, 3, 1), "RGB-IMAGE") + " \"" + F +
          "/rgb.png\")\n";
  make += "(save-fixture " + layer_of(make_fixture(19, 13, 4, 2), "RGBA-IMAGE") + " \"" + F +
          "/rgba.png\")\n";
  // Saved through file-jpeg-save rather than save-fixture, so the encoding parameters are fixed by
  // the script and do not depend on GIMP's defaults.
  make += "(let ((made " + layer_of(smooth_fixture(32, 24), "RGB-IMAGE") +
          ")) (file-jpeg-save RUN-NONINTERACTIVE (car made) (cadr made) \"" + F +
          "/photo.jpg\" \"x.jpg\" 0.95 0 1 0 \"\" 2 1 0 0) (gimp-image-delete (car made)))\n";
  // 128 pixels with the values 0, 2, 4 up to 254, so every second gray level occurs once.
  Fixture gray{16, 8, 1, {}};
  for (int i = 0; i < 128; ++i) gray.bytes.push_back(static_cast<unsigned char>(i * 2));
  make += "(save-fixture " + layer_of(gray, "GRAY-IMAGE") + " \"" + F + "/gray.png\")\n";
  // Dithering is off, so the conversion to a palette does not mix the six colours into patterns.
  make += "(let ((made " + layer_of(few_colours(12, 10), "RGB-IMAGE") +
          ")) (gimp-image-convert-indexed (car made) CONVERT-DITHER-NONE CONVERT-PALETTE-GENERATE "
          "16 FALSE FALSE \"\") (save-fixture made \"" +
          F + "/indexed.gif\"))\n";
  // The third argument ends up above the group, so the warm greys cover the other two layers, and
  // --auto has to judge by them.
  make += "(save-grouped \"" + s->profile + "/group.xcf\" " +
          scheme_bytes(make_fixture(8, 6, 3, 7).bytes) + " " +
          scheme_bytes(make_fixture(8, 6, 3, 8).bytes) + " " +
          scheme_bytes(lit_greys(8, 6, 3600).bytes) + ")\n";  // on top: greys for --auto
  make += "(save-locked \"" + s->profile + "/locked.xcf\" " +
          scheme_bytes(make_fixture(8, 6, 3, 11).bytes) + " " +
          scheme_bytes(make_fixture(8, 6, 3, 12).bytes) + ")\n";
  // The precision is changed before saving, so the XCF itself holds 16-bit data although the layer
  // was built from bytes.
  make += "(let ((made " + layer_of(make_fixture(8, 6, 3, 10), "RGB-IMAGE") +
          ")) (gimp-image-convert-precision (car made) PRECISION-U16-GAMMA) (gimp-xcf-save 0 "
          "(car made) (cadr made) \"" +
          s->profile + "/deep.xcf\" \"x\") (gimp-image-delete (car made)))\n";
  // The fixtures are decoded from their files in the same script, after the saves. For the JPEG
  // this matters: the input to compare with is what was stored, not the gradients it was made
  // from.
  for (const std::string& name : FIXTURES)
    make += "(decode \"" + F + "/" + name + "\" \"" + s->profile + "/in-" + name + ".raw\" \"in-" +
            name + "\")\n";
  s->made = run_gimp_batch(make, s->profile);

  // Plain text, which has no image format's signature, so the command has to reject it from its
  // first bytes.
  std::ofstream(F + "/broken.png") << "this is not an image\n";
  // Copies hold the same pixels as rgb.png, so one decoded input serves as the reference for all
  // five.
  for (const std::string& name : HOSTILE) copy_file(F + "/rgb.png", F + "/" + name);
  // A separate copy, because --in-place overwrites its input and rgb.png is still needed by later
  // runs.
  copy_file(F + "/rgb.png", F + "/in-place.png");

  // JPEG in the subsamplings and orders cameras write, made by cjpeg.
  {
    // The block ends the stream's life, which flushes and closes the PPM before cjpeg reads it.
    const Fixture f = smooth_fixture(32, 24);
    std::ofstream ppm(s->profile + "/smooth.ppm", std::ios::binary);
    // A P6 header gives width, height and maximum, and one line break separates it from the raw
    // RGB bytes.
    ppm << "P6\n32 24\n255\n";
    ppm.write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(f.bytes.size()));
  }
  const std::vector<std::pair<std::string, std::string>> jpegs = {
      {"s420.jpg", "-sample 2x2"},
      {"s422.jpg", "-sample 2x1"},
      {"prog.jpg", "-sample 2x2 -progressive"}};
  for (const auto& [name, options] : jpegs)
    std::system(("cjpeg -quality 80 " + options + " -outfile '" + s->profile + "/" + name + "' '" +
                 s->profile + "/smooth.ppm'")
                    .c_str());

  // Points GIMP at the temporary profile, so the runs do not depend on the user's own one.
  const std::vector<std::string> env = {"GIMP2_DIRECTORY=" + s->profile};
  const std::string batch = QUORVANT_BATCH_PATH;
  // "--" ends the options; what follows is taken as file names.
  std::vector<std::string> args = {batch, "-t", "0.45", "-a", "40", "-e", "3", "--"};
  for (const std::string& name : HOSTILE) args.push_back(F + "/" + name);
  for (const std::string& name : FIXTURES) args.push_back(F + "/" + name);
  // Last of eleven files, after five hostile names and five fixtures, which is why the test looks
  // for it under [11/11].
  args.push_back(F + "/broken.png");
  s->batch = run_program(args, env, s->profile);
  // Listed straight after the main run, so what is in it beyond the inputs is that run's doing.
  s->entries_after = folder_entries(F);

  // The same settings in the long spelling, with values after an equals sign and as separate
  // arguments, so both ways of parsing are used.
  s->to_folder =
      run_program({batch, "--temperature=0.45", "--angle=40", "--exposure=3", "--output-dir",
                   s->out_dir, "--suffix", "", F + "/rgb.png", F + "/rgba.png"},
                  env, s->profile);
  s->in_place =
      run_program({batch, "-t", "0.45", "-a", "40", "-e", "3", "--in-place", F + "/in-place.png"},
                  env, s->profile);
  // 2 lies outside the accepted range of -1 to 1, so the command should stop before it touches the
  // file.
  s->refused = run_program({batch, "-t", "2", F + "/rgb.png"}, env, s->profile);

  // The GIMP path on the same files.
  s->gimp_dir = s->profile + "/via-gimp";
  // The files keep their names in the output folder, so the results can be paired with those of
  // the libvips path. The GIF is left out, which makes four files.
  s->via_gimp =
      run_program({batch, "-t", "0.45", "-a", "40", "-e", "3", "--via-gimp", "-o", s->gimp_dir,
                   F + "/rgb.png", F + "/rgba.png", F + "/photo.jpg", F + "/gray.png"},
                  env, s->profile);

  // WebP and TIFF through GIMP, each written as its input was compressed.
  const std::string coded = s->profile + "/coded";
  mkdir(coded.c_str(), 0755);
  // This list is used again for the rerun, where the first input ending in .tif is picked out of
  // it.
  std::vector<std::string> coded_args = {batch, "-t", "0.45",       "-a", "40",
                                         "-e",  "3",  "--via-gimp", "-o", coded + "/results"};
  for (const std::string& path : make_coded_inputs(coded)) coded_args.push_back(path);
  // The faults are looked for right after this run, with the same three values as on the command
  // line.
  s->coded = run_program(coded_args, env, s->profile);
  s->coded_faults = coding_faults(coded, coded + "/results", {0.45, 40, 3});

  // A 16-bit image on the GIMP path is adjusted at 16 bits.
  s->deep = run_program({batch, "-t", "0.45", "-o", s->profile + "/deep", s->profile + "/deep.xcf",
                         s->profile + "/group.xcf"},
                        env, s->profile);

  // A file with a layer whose pixels are locked fails alone.
  s->locked = run_program({batch, "-t", "0.45", "-o", s->profile + "/locked",
                           s->profile + "/locked.xcf", s->profile + "/group.xcf"},
                          env, s->profile);
  // XMP and the record in every format GIMP writes.
  s->records = run_records_through_gimp(s->profile + "/records", env);
  s->high_bit = high_bit_faults(s->profile + "/high-bit", env);

  // A GIMP whose profile lacks the plug-in.
  s->bare =
      run_program({batch, "-t", "0.45", "--via-gimp", "-o", s->profile + "/bare", F + "/rgb.png"},
                  {"GIMP2_DIRECTORY=" + s->profile + "/bare-profile"}, s->profile);
  // GIMP's own messages only when asked for.
  s->bare_verbose = run_program(
      {batch, "-t", "0.45", "--via-gimp", "-v", "-o", s->profile + "/bare", F + "/rgb.png"},
      {"GIMP2_DIRECTORY=" + s->profile + "/bare-profile"}, s->profile);

  // Damage is found before GIMP sees the file; no result is left.
  const std::string damaged = s->profile + "/damaged";
  // A folder holding nothing but the two damaged files, so that a third entry can only come from
  // the command.
  mkdir(damaged.c_str(), 0755);
  const std::string png = read_file(F + "/rgba.png"), jpg = read_file(F + "/photo.jpg");
  // The first half still begins with the PNG signature, so the file passes for a PNG until its
  // data runs out.
  std::ofstream(damaged + "/half.png", std::ios::binary) << png.substr(0, png.size() / 2);
  // Cuts the end off the compressed data while the header stays intact. photo.jpg must be longer
  // than 200 bytes, or the unsigned subtraction wraps around and the whole file is copied.
  std::ofstream(damaged + "/cut.jpg", std::ios::binary) << jpg.substr(0, jpg.size() - 200);
  // The suffix begins with a dash and is still meant as a value, not as an option.
  s->damaged = run_program({batch, "-t", "0.45", "--via-gimp", "--suffix", "-r",
                            damaged + "/half.png", damaged + "/cut.jpg"},
                           env, s->profile);
  s->damaged_entries = folder_entries(damaged);

  // Layers inside a group are adjusted too. libvips cannot read XCF, so the
  // file goes to GIMP on its own.
  s->grouped = run_program({batch, "-t", "0.45", "-a", "40", "-e", "3", s->profile + "/group.xcf"},
                           env, s->profile);

  // A second run over a folder GIMP wrote results into knows them by what
  // they carry, and their originals by their results.
  s->rerun_dir = s->profile + "/rerun";
  // The folder gets five originals: three fixtures, the XCF and a TIFF. The first run adds five
  // results, which gives the ten files the second run is handed.
  mkdir(s->rerun_dir.c_str(), 0755);
  for (const std::string name : {"rgb.png", "photo.jpg", "indexed.gif"})
    copy_file(F + "/" + name, s->rerun_dir + "/" + name);
  copy_file(s->profile + "/group.xcf", s->rerun_dir + "/group.xcf");
  // Takes the first TIFF among the arguments and gives it a fixed name, so the test need not know
  // what make_coded_inputs calls its files.
  for (const std::string& path : coded_args)
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".tif") == 0) {
      copy_file(path, s->rerun_dir + "/scan.tif");
      break;
    }
  s->first_run = run_program(
      {batch, "-t", "0.45", "-a", "40", "-e", "3", "--via-gimp", s->rerun_dir + "/rgb.png",
       s->rerun_dir + "/photo.jpg", s->rerun_dir + "/group.xcf", s->rerun_dir + "/scan.tif",
       s->rerun_dir + "/indexed.gif"},
      env, s->profile);
  {
    std::vector<std::string> again = {batch, "-t", "0.45", "-a", "40", "-e", "3", "--via-gimp"};
    // The listing is complete before the second run starts, so it holds the originals and the
    // results of the first run, as a glob over the folder would.
    for (const std::string& name : folder_entries(s->rerun_dir))
      again.push_back(s->rerun_dir + "/" + name);
    s->second_run = run_program(again, env, s->profile);
  }

  // SIGTERM while GIMP works: GIMP ends, the work folder goes.
  s->work_tmp = s->profile + "/tmp";
  mkdir(s->work_tmp.c_str(), 0755);
  {
    std::vector<std::string> many = {batch,        "-t", "0.45",
                                     "--via-gimp", "-o", s->profile + "/stopped"};
    // Forty files keep the run going after its first result, so the signal can arrive while GIMP
    // is busy.
    for (int i = 0; i < 40; ++i) {
      // The path goes into the temporary folder and out again, so the files lie beside it and do
      // not clutter its listing. The text still contains work_tmp, so the command's own process
      // would also be found by the search of /proc below, if it were left over.
      const std::string name = s->work_tmp + "/../many-" + std::to_string(i) + ".png";
      copy_file(F + "/rgba.png", name);
      many.push_back(name);
    }
    // execv takes pointers into the strings of many, ended by a null pointer, so the list must not
    // change from here on.
    std::vector<char*> argv;
    for (std::string& a : many) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string log = s->profile + "/stopped.txt";
    // The child sets its environment and sends its output to the log, then becomes the batch
    // program. The parent keeps the process number for the signal.
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("GIMP2_DIRECTORY", s->profile.c_str(), 1);
      setenv("TMPDIR", s->work_tmp.c_str(), 1);
      freopen(log.c_str(), "w", stdout);
      execv(argv[0], argv.data());
      // Reached only if execv failed. _exit leaves at once, so the child does not go on to run the
      // tests as a second copy of this program.
      _exit(127);
    }
    // Waits until the log shows a finished file, for at most 1200 times 50 ms, which is one
    // minute, and then goes on in either case.
    for (int i = 0; i < 1200 && read_file(log).find("-> ") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    // Puts a normal exit and a death by signal on one scale: exit status 143 and an uncaught
    // SIGTERM, 128 + 15, give the same number. The test tells them apart by the message the
    // command prints when it handles the signal.
    s->stopped_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    s->stopped_output = read_file(log);
    // Leaves ended processes a moment to vanish from /proc before they are looked for.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // (GIMP keeps its own temporary folder there too.)
    for (const std::string& name : folder_entries(s->work_tmp))
      if (name.rfind("quorvant-batch-", 0) == 0) s->left_after_stop.push_back(name);
    // GIMP's command line names the work folder, which lives in work_tmp.
    if (DIR* proc = opendir("/proc")) {
      while (dirent* e = readdir(proc)) {
        const std::string cmdline = read_file(std::string("/proc/") + e->d_name + "/cmdline");
        if (cmdline.find(s->work_tmp) != std::string::npos)
          s->left_after_stop.push_back(std::string("process ") + e->d_name);
      }
      closedir(proc);
    }
  }

  // --auto on both paths, and on the layers of an XCF.
  const std::string fixtures = s->profile + "/auto";
  mkdir(fixtures.c_str(), 0755);
  // The inputs and their expected settings are made together, and both runs below read the same
  // files.
  s->auto_cases = write_auto_cases(fixtures, true);
  for (const char* where : {"vips", "gimp"}) {
    // --auto finds temperature and angle, while the exposure of 3 is given, so the expected
    // settings take it from here.
    std::vector<std::string> auto_args = {batch, "--auto", "-e", "3", "-o", fixtures + "/" + where};
    if (std::string(where) == "gimp") auto_args.push_back("--via-gimp");
    for (const AutoCase& c : s->auto_cases) auto_args.push_back(fixtures + "/" + c.name);
    (std::string(where) == "vips" ? s->auto_vips : s->auto_gimp) =
        run_program(auto_args, env, s->profile);
  }
  // The result goes into the fixtures folder under the input's own name. The input lies one folder
  // higher and stays as it was.
  s->auto_grouped = run_program(
      {batch, "--auto", "-e", "3", "-o", fixtures, s->profile + "/group.xcf"}, env, s->profile);

  // --light on both paths: a grey chart under a black body, and an XCF.
  const std::string lit = s->profile + "/lit";
  mkdir(lit.c_str(), 0755);
  // The chart is generated for the same 3300 K that the command line names, so a right setting has
  // to cancel its cast.
  vips_write(lit_chart(3300), lit + "/chart.png");
  copy_file(s->profile + "/group.xcf", lit + "/group.xcf");
  // The libvips run gets the chart alone, because libvips cannot read the XCF that the GIMP run
  // takes as well.
  s->light_vips = run_program({batch, "--light", "3300", "-o", lit + "/vips", lit + "/chart.png"},
                              env, s->profile);
  s->light_gimp = run_program({batch, "--light", "3300", "--via-gimp", "-o", lit + "/gimp",
                               lit + "/chart.png", lit + "/group.xcf"},
                              env, s->profile);

  // Decode every result through plain links, since the names are hostile.
  std::string check = DECODE;
  // (Only when it was made: a missing file would fail every other check.)
  if (exists(fixtures + "/group.xcf"))
    check += "(decode-layers \"" + fixtures + "/group.xcf\" \"auto-group-out\")\n";
  // Numbers the links and raw files. The number comes from the position in checked, so the loop
  // that loads the results must walk the same map in the same order.
  int n = 0;
  std::map<std::string, std::string> checked;  // key -> path
  for (const std::string& name : HOSTILE) checked["out:" + name] = F + "/" + result_name(name);
  for (const std::string& name : FIXTURES) checked["out:" + name] = F + "/" + result_name(name);
  // Further prefixes keep results of the same file name apart: "folder:" for the output folder,
  // "gimp:" for the GIMP path and "jpeg:" for the files made by cjpeg.
  checked["folder:rgb.png"] = s->out_dir + "/rgb.png";
  checked["folder:rgba.png"] = s->out_dir + "/rgba.png";
  checked["in-place"] = F + "/in-place.png";
  for (const char* name : {"rgb.png", "rgba.png", "gray.png"})
    checked[std::string("gimp:") + name] = s->gimp_dir + "/" + name;
  for (const char* name : {"s420.jpg", "s422.jpg", "prog.jpg"})
    checked[std::string("jpeg:") + name] = s->profile + "/" + name;
  // Both XCF files are read layer by layer here, because decode takes a single layer and would
  // miss the group.
  check += "(decode-layers \"" + s->profile + "/group.xcf\" \"group-in\")\n";
  check += "(decode-layers \"" + s->profile + "/group-temperature.xcf\" \"group-out\")\n";
  std::map<std::string, std::string> raw_of;
  for (const auto& [key, path] : checked) {
    const std::string ext = path.substr(path.find_last_of('.'));
    // The link's name is plain and can stand in a Scheme string without escaping. It keeps the
    // extension, so the file name still tells its format.
    const std::string link = s->profile + "/check-" + std::to_string(n) + ext;
    raw_of[key] = s->profile + "/check-" + std::to_string(n) + ".raw";
    symlink(path.c_str(), link.c_str());
    check +=
        "(decode \"" + link + "\" \"" + raw_of[key] + "\" \"check-" + std::to_string(n++) + "\")\n";
  }
  // Runs after the commands above have ended, with all the checks in one GIMP session.
  s->checked = run_gimp_batch(check, s->profile);

  // Joins the emitted line, such as "3 23 17" for channels, width and height, with the bytes of
  // the raw file. A key that was not emitted gives an empty Decoded instead of an error here.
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
  // Starts the count again from zero. checked is a sorted map and has not changed since the script
  // was written, so the numbers meet the same keys.
  n = 0;
  for (const auto& entry : checked)
    s->decoded[entry.first] = load(s->checked, "check-" + std::to_string(n++), raw_of[entry.first]);
  return s;
}

// What GIMP decodes from a JPEG, by djpeg's float IDCT (P6 output).
Decoded djpeg_float(const std::string& path, const std::string& scratch) {
  // The PPM is overwritten by the next call with the same scratch folder, so its content is read
  // into memory before returning.
  const std::string ppm = scratch + "/djpeg.ppm";
  Decoded d;
  // A failed djpeg gives an empty image, which callers must not mistake for a match between two
  // empty results.
  if (std::system(("djpeg -dct float -outfile '" + ppm + "' '" + path + "'").c_str()) != 0)
    return d;
  const std::string text = read_file(ppm);
  std::istringstream in(text);
  std::string magic;
  int maximum = 0;
  in >> magic >> d.width >> d.height >> maximum;
  // Reading a number stops before the white space after it. This takes the one separator that
  // belongs to the header, so the position is then at the first pixel byte: 13 for a header of
  // "P6", "32 24" and "255" on lines of their own.
  in.get();
  d.bpp = 3;
  d.bytes.assign(text.begin() + in.tellg(), text.end());
  return d;
}

std::vector<unsigned char> transformed(const Decoded& d) {
  // Applies the settings to the decoded bytes by the pure transform, without the command or GIMP,
  // which makes it the independent expectation.
  return expected_bytes(Fixture{d.width, d.height, d.bpp, d.bytes}, SETTINGS);
}

// GIMP's PNG export writes fully transparent pixels as zeros, so their colour
// is not compared; their alpha is.
std::vector<unsigned char> visible(std::vector<unsigned char> bytes, int bpp) {
  // A pixel of 12, 34, 56 with alpha 0 becomes four zeros; one with alpha 1 or more keeps its
  // colour. Both sides of a comparison have to pass through here. RGB data is returned unchanged.
  if (bpp == 4)
    for (size_t i = 0; i + 3 < bytes.size(); i += 4)
      if (bytes[i + 3] == 0) bytes[i] = bytes[i + 1] = bytes[i + 2] = 0;
  return bytes;
}

// The setup runs once and its Session is shared. SetUp checks before every test that both GIMP
// scripts ran to their end, since otherwise many comparisons would be between empty images.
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
    // A copy, because the GIF's result may be replaced by a version without alpha before the
    // comparison.
    Decoded out = s->decoded["out:" + name];
    ASSERT_GT(in.bytes.size(), 0u) << name;
    // libvips 8.14's GIF writer always marks a transparent colour, unused
    // here, so GIMP opens the result with an alpha channel, all opaque.
    if (name == "indexed.gif" && out.bpp == 4 && in.bpp == 3) {
      // Built with three channels and the result's size. The alpha is checked to be 255 at every
      // pixel before it is dropped, so real transparency would fail the test.
      Decoded opaque{3, out.width, out.height, {}};
      for (size_t i = 0; i + 3 < out.bytes.size(); i += 4) {
        EXPECT_EQ(out.bytes[i + 3], 255) << "pixel " << i / 4;
        // The end pointer is exclusive, so the three colour bytes are copied and the alpha at i +
        // 3 is not.
        opaque.bytes.insert(opaque.bytes.end(), &out.bytes[i], &out.bytes[i + 3]);
      }
      out = opaque;
    }
    EXPECT_EQ(out.bpp, in.bpp) << name << ": alpha must be kept, gray and indexed become RGB";
    EXPECT_EQ(visible(out.bytes, out.bpp), visible(transformed(in), in.bpp)) << name;
  }
  // Confirms the fixtures themselves: the RGBA one really has alpha, and GIMP's decode turned the
  // gray one into RGB. Without this the loop could pass on inputs that do not cover these cases.
  EXPECT_EQ(s->decoded["in:rgba.png"].bpp, 4);
  EXPECT_EQ(s->decoded["in:gray.png"].bpp, 3);
}

TEST_F(BatchCommand, JpegResultIsTheTransformWithinCompressionError) {
  ASSERT_EQ(s->decoded["out:photo.jpg"].bpp, 3) << s->batch.output;
  const Decoded& in = s->decoded["in:photo.jpg"];
  const Decoded& out = s->decoded["out:photo.jpg"];
  const std::vector<unsigned char> expected = transformed(in);
  // Stops here when the sizes differ, because the loop below indexes the result by the
  // expectation's length.
  ASSERT_EQ(out.bytes.size(), expected.size());
  // error is the mean distance of the result from the expectation, and shift that of the input
  // from it, both in levels per channel.
  double error = 0, shift = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    error += std::abs(int(out.bytes[i]) - int(expected[i]));
    shift += std::abs(int(in.bytes[i]) - int(expected[i]));
  }
  error /= double(expected.size());
  shift /= double(expected.size());
  // The two limits work together. A result that was merely the input saved again would have an
  // error near the shift, which is above 8, and so could not stay under 2.
  EXPECT_LT(error, 2.0);
  EXPECT_GT(shift, 8.0) << "the settings should move pixels far more than JPEG does";
}

TEST_F(BatchCommand, HostileNamesAreJustFiles) {
  const Decoded& in = s->decoded["in:rgb.png"];
  for (const std::string& name : HOSTILE)
    EXPECT_EQ(s->decoded["out:" + name].bytes, transformed(in)) << name;
  // These two have no result beside them: broken.png failed, and in-place.png had not been
  // processed when the listing was made. With two entries for each of the ten other names the set
  // has 22.
  std::set<std::string> expected = {"broken.png", "in-place.png"};
  for (const std::string& name : FIXTURES) expected.insert({name, result_name(name)});
  for (const std::string& name : HOSTILE) expected.insert({name, result_name(name)});
  EXPECT_EQ(s->entries_after, expected) << "a name had an effect beyond its own file";
  // The substituted command would have created this file in the current folder of the shell;
  // access gives -1 when it is absent.
  EXPECT_EQ(access("pwned", F_OK), -1);
}

TEST_F(BatchCommand, ReportsEachFileFailuresAndASummary) {
  const std::string& out = s->batch.output;
  // One failed file makes the status 1, even though the other ten were written.
  EXPECT_EQ(s->batch.exit_status, 1) << out << s->batch.errors;
  // Neither libvips nor GIMP knows broken.png's first bytes: GIMP is not
  // started for it.
  EXPECT_EQ(out.find("Starting GIMP"), std::string::npos) << out;
  EXPECT_NE(out.find("[11/11] " + s->files + "/broken.png: FAILED: not an image"),
            std::string::npos)
      << out;
  // 16 x 8 is 128 pixels, which rounds to 0.0 megapixels.
  EXPECT_NE(out.find("gray.png: 16 x 8, 0.0 MP, "), std::string::npos) << out;
  EXPECT_NE(out.find("(converted from gray to RGB)"), std::string::npos) << out;
  EXPECT_NE(out.find("(converted from indexed to RGB)"), std::string::npos) << out;
  // The line break in the name is printed as an escape, so the report keeps one line per file.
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

TEST_F(BatchCommand, VipsPathGivesTheGimpPathsBytes) {
  ASSERT_EQ(s->via_gimp.exit_status, 0) << s->via_gimp.output << s->via_gimp.errors;
  EXPECT_NE(s->via_gimp.output.find("Starting GIMP for 4 files"), std::string::npos);
  for (const std::string name : {"rgb.png", "rgba.png", "gray.png"}) {
    // Rules out that the comparison below passes because both decodes are empty.
    ASSERT_GT(s->decoded["gimp:" + name].bytes.size(), 0u) << name;
    EXPECT_EQ(s->decoded["out:" + name].bytes, s->decoded["gimp:" + name].bytes) << name;
  }
  // Both files are decoded by the same program, so a difference would come from what the two paths
  // wrote.
  const Decoded vips = djpeg_float(s->files + "/photo-temperature.jpg", s->profile);
  const Decoded gimp = djpeg_float(s->gimp_dir + "/photo.jpg", s->profile);
  ASSERT_GT(vips.bytes.size(), 0u);
  EXPECT_EQ(vips.bytes, gimp.bytes) << "JPEG results differ once decoded the way GIMP decodes";
}

TEST_F(BatchCommand, GimpDecodesJpegWithTheFloatIdct) {
  for (const std::string name : {"s420.jpg", "s422.jpg", "prog.jpg"}) {
    const Decoded& gimp = s->decoded["jpeg:" + name];
    ASSERT_EQ(gimp.bpp, 3) << name;
    EXPECT_EQ(gimp.bytes, djpeg_float(s->profile + "/" + name, s->profile).bytes) << name;
  }
}

TEST_F(BatchCommand, DamagedFilesFailOnTheGimpPathToo) {
  EXPECT_EQ(s->damaged.exit_status, 1) << s->damaged.output;
  EXPECT_NE(s->damaged.output.find("half.png: FAILED: damaged: "), std::string::npos)
      << s->damaged.output;
  EXPECT_NE(s->damaged.output.find("cut.jpg: FAILED: "), std::string::npos) << s->damaged.output;
  // Both inputs are damaged, so nothing is left for GIMP and it must not be started.
  EXPECT_EQ(s->damaged.output.find("Starting GIMP"), std::string::npos) << s->damaged.output;
  EXPECT_EQ(s->damaged_entries, (std::set<std::string>{"half.png", "cut.jpg"}));
}

TEST_F(BatchCommand, EveryLayerOfAnXcfIsAdjustedGroupsToo) {
  EXPECT_EQ(s->grouped.exit_status, 0) << s->grouped.output << s->grouped.errors;
  EXPECT_NE(s->grouped.output.find("(through GIMP: "), std::string::npos) << s->grouped.output;
  const auto& emitted = s->checked.emitted;
  ASSERT_TRUE(emitted.count("group-in") && emitted.count("group-out"));
  // decode-layers emits the count under the plain key, so a lost or added layer shows before the
  // layers are compared.
  EXPECT_EQ(emitted.at("group-in")[0], "3");
  EXPECT_EQ(emitted.at("group-out")[0], "3");
  for (int i = 0; i < 3; ++i) {
    const std::string key = "-" + std::to_string(i);
    ASSERT_TRUE(emitted.count("group-in" + key) && emitted.count("group-out" + key));
    const Fixture in{8, 6, 3, parse_bytes(emitted.at("group-in" + key)[0])};
    // The walk is the same for both files, so layer i of the result is compared with the transform
    // of layer i of the input.
    EXPECT_EQ(parse_bytes(emitted.at("group-out" + key)[0]), expected_bytes(in, SETTINGS))
        << "layer " << i;
  }
}

TEST_F(BatchCommand, SigtermEndsGimpAndRemovesTheWorkFolder) {
  EXPECT_EQ(s->stopped_status, 128 + SIGTERM) << s->stopped_output;
  // Shows that the command handled the signal itself, which the status alone cannot tell.
  EXPECT_NE(s->stopped_output.find("Stopped by SIGTERM: "), std::string::npos) << s->stopped_output;
  EXPECT_EQ(s->left_after_stop, std::vector<std::string>{});
  // Complete results may stay; a file still under its temporary name would be half a result.
  for (const std::string& name : folder_entries(s->profile + "/stopped"))
    EXPECT_EQ(name.find(".quorvant-partial"), std::string::npos) << name;
}

TEST_F(BatchCommand, GimpWritesWebpAndTiffAsTheInputWasCompressed) {
  EXPECT_EQ(s->coded.exit_status, 0) << s->coded.output << s->coded.errors;
  EXPECT_EQ(s->coded_faults, std::vector<std::string>{});
}

TEST_F(BatchCommand, AnImageOfHigherDepthKeepsItOnTheGimpPath) {
  EXPECT_EQ(s->deep.exit_status, 0) << s->deep.output << s->deep.errors;
  EXPECT_NE(s->deep.output.find("deep.xcf: 8 x 6, "), std::string::npos) << s->deep.output;
  // The result keeps the input's 16-bit precision.
  EXPECT_EQ(xcf_precision(s->profile + "/deep/deep.xcf"), xcf_precision(s->profile + "/deep.xcf"));
  EXPECT_EQ(s->high_bit, std::vector<std::string>());
  EXPECT_NE(s->deep.output.find("group.xcf: 8 x 6, "), std::string::npos) << s->deep.output;
}

TEST_F(BatchCommand, AGimpWithoutThePluginIsNamed) {
  EXPECT_EQ(s->bare.exit_status, 1) << s->bare.output << s->bare.errors;
  EXPECT_NE(s->bare.output.find(
                "rgb.png: FAILED: the plug-in is not installed for this GIMP (GIMP 2.10."),
            std::string::npos)
      << s->bare.output;
  // No file may be left when the plug-in is missing, neither a result nor a partial one.
  EXPECT_TRUE(folder_entries(s->profile + "/bare").empty());
  EXPECT_EQ(s->bare.errors.find("GIMP said"), std::string::npos) << s->bare.errors;
  EXPECT_EQ(s->bare_verbose.exit_status, 1) << s->bare_verbose.output;
  // GIMP's messages go to the error stream, and the pair of checks shows that -v alone makes the
  // difference, as the two runs are otherwise the same.
  EXPECT_NE(s->bare_verbose.errors.find("GIMP said:\n"), std::string::npos)
      << s->bare_verbose.errors;
}

TEST_F(BatchCommand, LockedPixelsFailTheirFileAlone) {
  EXPECT_EQ(locked_faults(s->locked.exit_status, s->locked.output, s->profile + "/locked"),
            std::vector<std::string>());
}

TEST_F(BatchCommand, TheGimpRouteKeepsXmpAndRecordsEveryFormat) {
  EXPECT_EQ(records_faults(s->records), std::vector<std::string>());
}

TEST_F(BatchCommand, ASecondRunSkipsWhatGimpWrote) {
  ASSERT_EQ(s->first_run.exit_status, 0) << s->first_run.output << s->first_run.errors;
  const ProcessResult& again = s->second_run;
  EXPECT_EQ(again.exit_status, 0) << again.output << again.errors;
  // Four of the five results are looked up by name. The GIF's result is covered by the count of
  // ten skipped files below.
  for (const std::string name : {"rgb-temperature.png", "photo-temperature.jpg",
                                 "group-temperature.xcf", "scan-temperature.tif"})
    EXPECT_NE(again.output.find(name + ": skipped: a result of an earlier run (temperature 0.45, "
                                       "angle 40, exposure 3)"),
              std::string::npos)
        << again.output;
  EXPECT_NE(again.output.find("0 of 10 files done, 0 failed, 10 skipped"), std::string::npos)
      << again.output;
  // Five originals and five results, as before the second run; a name with the suffix twice would
  // raise the count.
  EXPECT_EQ(folder_entries(s->rerun_dir).size(), 10u) << "a result of a result was made";
}

TEST_F(BatchCommand, BadValuesAreRefusedBeforeGimpStarts) {
  // Status 2 marks a command line that was refused, as distinct from 1 for files that failed.
  EXPECT_EQ(s->refused.exit_status, 2);
  EXPECT_NE(s->refused.errors.find("--temperature must be a number from -1 to 1"),
            std::string::npos)
      << s->refused.errors;
  // Nothing on the standard output means that no file was begun.
  EXPECT_EQ(s->refused.output, "");
}

// --auto: the same setting on both paths for each file, the expected one,
// and the same bytes; a file of several layers gets the setting of what
// they show together (here the top layer, which covers the rest), applied
// to every layer and recorded in the XCF.
TEST_F(BatchCommand, AutoChoosesTheSameSettingOnBothPaths) {
  ASSERT_EQ(s->auto_vips.exit_status, 0) << s->auto_vips.output << s->auto_vips.errors;
  ASSERT_EQ(s->auto_gimp.exit_status, 0) << s->auto_gimp.output << s->auto_gimp.errors;
  const std::string fixtures = s->profile + "/auto";
  expect_same_auto_on_both_paths(s->auto_vips.output, s->auto_gimp.output, fixtures, s->auto_cases);

  ASSERT_EQ(s->auto_grouped.exit_status, 0) << s->auto_grouped.output << s->auto_grouped.errors;
  const auto& emitted = s->checked.emitted;
  ASSERT_TRUE(emitted.count("group-in-0") && emitted.count("auto-group-out"));
  // The layers come top first: the one that covers the others.
  const std::vector<unsigned char> top = parse_bytes(emitted.at("group-in-0")[0]);
  const NeutralSetting found =
      setting_for_cast(estimate_cast(top.data(), 8, 6, 3).cast, ANGLE_DEFAULT);
  // The expected setting comes from the decoded top layer by the library's own estimate, with the
  // exposure of 3 from the command line added.
  const TemperatureVals applied = {found.temperature, found.angle, 3};
  const std::string words = auto_words(s->auto_grouped.output, "group.xcf");
  // The line may go on with a remark in brackets, which is cut off here; without one, find gives
  // npos and the whole text is compared.
  EXPECT_EQ(words.substr(0, words.find(" (")), setting_words(applied)) << s->auto_grouped.output;
  // Filled from what the result file carries. It must equal the setting applied, since a later run
  // recognises its own results by it.
  TemperatureVals tagged = DEFAULT_VALS;
  EXPECT_TRUE(earlier_run_settings(fixtures + "/group.xcf", &tagged) &&
              same_settings(tagged, applied))
      << settings_text(tagged);
  EXPECT_EQ(emitted.at("auto-group-out")[0], "3");
  for (int i = 0; i < 3; ++i) {
    const std::string key = "-" + std::to_string(i);
    ASSERT_TRUE(emitted.count("group-in" + key) && emitted.count("auto-group-out" + key));
    const Fixture in{8, 6, 3, parse_bytes(emitted.at("group-in" + key)[0])};
    EXPECT_EQ(parse_bytes(emitted.at("auto-group-out" + key)[0]), expected_bytes(in, applied))
        << "layer " << i;
  }
}

// --light through GIMP: the setting the command finds for the light, the
// same bytes as the libvips path's, at most a quarter of the cast left on
// the greys, and the light in the records, an XCF's parasites too.
TEST_F(BatchCommand, LightThroughGimpRemovesTheLightsCast) {
  ASSERT_EQ(s->light_vips.exit_status, 0) << s->light_vips.output << s->light_vips.errors;
  ASSERT_EQ(s->light_gimp.exit_status, 0) << s->light_gimp.output << s->light_gimp.errors;
  const std::string lit = s->profile + "/lit";
  const Pixels through_gimp = vips_decode(lit + "/gimp/chart.png");
  // Compared after decoding, so the two PNG files may be compressed differently as long as the
  // pixels agree.
  EXPECT_TRUE(through_gimp.bytes == vips_decode(lit + "/vips/chart.png").bytes);
  // The cast on the original chart is the measure, and the result may keep at most a quarter of
  // it.
  EXPECT_LE(report_cast_left("--light 3300 --via-gimp", cast_left(levels(lit_chart(3300))),
                             cast_left(levels(through_gimp))),
            0.25);
  for (const char* name : {"chart.png", "group.xcf"}) {
    ResultRecord record;
    ASSERT_TRUE(earlier_record(lit + "/gimp/" + name, &record)) << name;
    // The temperature of the light is compared exactly: 3300 is a whole number and must come back
    // from the record unchanged.
    EXPECT_TRUE(record.light.given && record.light.kelvin == 3300 && record.light.intended == 0)
        << name;
    EXPECT_NE(s->light_gimp.output.find("/" + std::string(name) + ": "), std::string::npos);
  }
  EXPECT_NE(s->light_gimp.output.find(", light 3300 K to daylight: temperature "),
            std::string::npos)
      << s->light_gimp.output;
}

}  // namespace
