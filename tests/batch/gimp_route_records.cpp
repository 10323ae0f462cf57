// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp_route_records.h"

#include <sys/stat.h>

#include <cstdlib>
#include <set>

namespace {

// These get a description written into them, which their results must still carry. A name added
// here is created by the loop in run_records_through_gimp.
const std::vector<std::string> XMP_INPUTS = {"xmp.jpg", "xmp.png", "xmp.tif"};
// Checked for the run's record only. Each of these is created by its own lines in
// run_records_through_gimp, so a new name needs such lines too.
const std::vector<std::string> OTHER_INPUTS = {"plain.webp", "plain.bmp"};

// xmp.jpg becomes xmp-temperature.jpg. The name must contain a dot.
std::string result_of(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  return name.substr(0, dot) + "-temperature" + name.substr(dot);
}

// One tag as ExifTool reads it.
std::string tag(const std::string& folder, const std::string& path, const std::string& name) {
  // run_command uses no shell, so env finds exiftool on the PATH. With -s3 it prints the bare
  // value, without the tag's name.
  const CommandRun run =
      run_command({"/usr/bin/env", "exiftool", "-s3", "-" + name, path}, {}, folder + "/scratch");
  // Drops the newlines at the end. For empty output find_last_not_of gives npos, and adding 1
  // wraps to 0, so the result is "".
  return run.output.substr(0, run.output.find_last_not_of('\n') + 1);
}

}  // namespace

// Runs the command twice: first on the five inputs, then on the inputs and their results together,
// which should all be skipped. It judges nothing itself; records_faults does that from the
// returned runs and the files left in `folder`.
RecordsRun run_records_through_gimp(const std::string& folder,
                                    const std::vector<std::string>& env) {
  RecordsRun run;
  run.folder = folder;
  mkdir(folder.c_str(), 0755);
  mkdir((folder + "/scratch").c_str(), 0755);
  for (const std::string& name : XMP_INPUTS) {
    vips_write(picture(20, 14, 3, 30), folder + "/" + name);
    run_command({"/usr/bin/env", "exiftool", "-q", "-overwrite_original",
                 std::string("-XMP-dc:Description=") + KEPT_DESCRIPTION, folder + "/" + name},
                {}, folder + "/scratch");
  }
  vips_write(picture(20, 14, 3, 31), folder + "/plain.webp", "[lossless]");
  // Kept in scratch so that the second run, which lists `folder`, does not take it for an input.
  vips_write(picture(20, 14, 3, 32), folder + "/scratch/plain.png");
  run_shell("convert " + shell_quote(folder + "/scratch/plain.png") + " " +
            shell_quote(folder + "/plain.bmp"));
  std::vector<std::string> args = {QUORVANT_BATCH_PATH, "-t", "0.3", "--via-gimp"};
  for (const auto* names : {&XMP_INPUTS, &OTHER_INPUTS})
    for (const std::string& name : *names) args.push_back(folder + "/" + name);
  run.first = run_command(args, env, folder + "/scratch");
  // Keeps the program and its options and drops the files. The 4 must match the number of entries
  // `args` starts with.
  args.resize(4);
  // Lists what is there now, results included. Names with ".xmp" in them, as sidecar files have,
  // are left out; xmp.jpg stays, having no dot before "xmp".
  for (const std::string& name : folder_names(folder))
    if (name != "scratch" && name.find(".xmp") == std::string::npos)
      args.push_back(folder + "/" + name);
  run.again = run_command(args, env, folder + "/scratch");
  return run;
}

std::vector<std::string> records_faults(const RecordsRun& run) {
  std::vector<std::string> faults;
  const size_t inputs = XMP_INPUTS.size() + OTHER_INPUTS.size();
  if (run.first.exit_status != 0) faults.push_back("the first run failed:\n" + run.first.output);
  for (const auto* names : {&XMP_INPUTS, &OTHER_INPUTS})
    for (const std::string& name : *names) {
      const std::string result = run.folder + "/" + result_of(name);
      // Starts from the defaults, as earlier_run_settings leaves it alone when there is no record.
      // The comparison with 0.3 is exact, so the record must give back the very same number.
      TemperatureVals recorded = DEFAULT_VALS;
      if (!exists(result))
        faults.push_back(result_of(name) + " was not made");
      else if (!earlier_run_settings(result, &recorded) || recorded.temperature != 0.3)
        faults.push_back(result_of(name) + " carries no record of the run");
      // The address of the list tells which group a name belongs to. A missing result was reported
      // above and is not reported again here.
      if (names == &XMP_INPUTS && exists(result) &&
          tag(run.folder, result, "XMP-dc:Description") != KEPT_DESCRIPTION)
        faults.push_back(result_of(name) + " lost the input's XMP");
    }
  // Five inputs and five results: "0 of 10 files done, 0 failed, 10 skipped".
  const std::string skipped = "0 of " + std::to_string(2 * inputs) + " files done, 0 failed, " +
                              std::to_string(2 * inputs) + " skipped";
  if (run.again.exit_status != 0 || run.again.output.find(skipped) == std::string::npos)
    faults.push_back("the second run did not skip everything:\n" + run.again.output);
  // Applied twice, the name is plain-temperature-temperature.bmp, which exists only if a result
  // was taken for a fresh input.
  if (exists(run.folder + "/" + result_of(result_of("plain.bmp"))))
    faults.push_back("a result was adjusted again");
  return faults;
}

// Judges a run the caller has made on locked.xcf and group.xcf, with `folder` holding the results.
// One file is meant to fail, so status 1 is right, and group.xcf must be done all the same.
std::vector<std::string> locked_faults(int exit_status, const std::string& output,
                                       const std::string& folder) {
  std::vector<std::string> faults;
  if (exit_status != 1) faults.push_back("exit status " + std::to_string(exit_status));
  if (output.find("locked.xcf: FAILED: a layer cannot be modified because its contents are "
                  "locked") == std::string::npos)
    faults.push_back("no line says that its pixels are locked:\n" + output);
  if (exists(folder + "/locked.xcf")) faults.push_back("the locked file has a result");
  if (!exists(folder + "/group.xcf")) faults.push_back("the next file was not done");
  return faults;
}

std::vector<std::string> high_bit_faults(const std::string& folder,
                                         const std::vector<std::string>& env) {
  mkdir(folder.c_str(), 0755);
  mkdir((folder + "/scratch").c_str(), 0755);
  Image16 ramp{4096, 2, 3, {}, ""};
  // Grey steps 16 apart, from 8 at x = 0 to 65,528 at x = 4095, so all 4,096 columns differ and
  // none overflows. Passing through 8 bits would leave 256 levels at most.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4096; ++x) ramp.samples.insert(ramp.samples.end(), 3, uint16_t(x * 16 + 8));
  vips_write(ramp, folder + "/ramp16.png");
  const CommandRun run = run_command({QUORVANT_BATCH_PATH, "-t", "0.3", "--via-gimp", "-o",
                                      folder + "/out", folder + "/ramp16.png"},
                                     env, folder + "/scratch");
  std::vector<std::string> faults;
  // Returns at once, since there may be no result to decode.
  if (run.exit_status != 0) return {"the run failed:\n" + run.output + run.errors};
  const Image16 out = vips_decode16(folder + "/out/ramp16.png");
  if (out.format != "ushort") faults.push_back("the result is " + out.format + ", not 16-bit");
  for (int c = 0; c < 3; ++c) {
    std::set<uint16_t> levels;
    // The first row is enough, as both rows are made alike. The index assumes three bands, as the
    // input has.
    for (int x = 0; x < 4096; ++x) levels.insert(out.samples[size_t(x) * 3 + size_t(c)]);
    // Allows for some levels merging in the adjustment: at least 3,687 of the 4,096 must remain.
    if (levels.size() < 0.9 * 4096)
      faults.push_back("channel " + std::to_string(c) + " keeps " + std::to_string(levels.size()) +
                       " of 4096 levels");
  }
  return faults;
}

// Gives -1 for a file that is missing, too short or does not begin like an XCF.
int xcf_precision(const std::string& path) {
  // "gimp xcf vNNN" and a NUL, then width, height and base type, then the
  // precision as a big-endian word.
  const std::string head = slurp(path).substr(0, 30);
  if (head.size() < 30 || head.compare(0, 10, "gimp xcf v") != 0) return -1;
  int value = 0;
  // The text takes 14 bytes and the three words 12, so the precision starts at byte 26. Without
  // the cast, a byte of 0x80 or more could be negative and spoil the higher bits; 00 00 00 96 in
  // hex gives 150.
  for (int i = 26; i < 30; ++i) value = value << 8 | static_cast<unsigned char>(head[size_t(i)]);
  return value;
}
