// SPDX-License-Identifier: GPL-3.0-or-later
// Which inputs can be done, where each result goes, and which path takes it,
// all decided before the first file is touched.
#include "batch/run/prepare_entries.h"

#include <sys/stat.h>

#include <set>
#include <string>

#include "batch/record/read_record.h"
#include "batch/run/files.h"
#include "batch/run/folder_walk.h"
#include "batch/run/light_setting.h"
#include "batch/run/naming.h"
#include "batch/vips/start.h"

namespace {

constexpr size_t HEAD_SIZE = 16;

// The first bytes of the input, which name its format; false with the
// failure set when it cannot be read or is empty.
bool read_input_head(Entry& entry, const BatchOptions& options, unsigned char* head,
                     size_t capacity, size_t* head_size) {
  struct stat info;
  if (!options.recursive && stat(entry.input.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    entry.failure = "it is a folder (-r/--recursive adjusts the images in it)";
    return false;
  }
  std::string why;
  if (!read_head(entry.input, head, capacity, head_size, &why)) {
    entry.failure = why;
    return false;
  }
  if (*head_size == 0) {
    entry.failure = "it is empty (0 bytes)";
    return false;
  }
  return true;
}

// An image to us: a format libvips or GIMP knows by its first bytes.
bool recognised_image(const std::string& path, const unsigned char* head, size_t head_size) {
  return detect_format(head, head_size) != ImageFormat::UNKNOWN ||
         gimp_may_read(head, head_size, path) || libvips_recognises(path);
}

FileKind kind_of_file(const std::string& path) {
  unsigned char head[HEAD_SIZE] = {};
  size_t size = 0;
  std::string why;
  if (!read_head(path, head, sizeof head, &size, &why)) return FileKind::Unreadable;
  return size > 0 && recognised_image(path, head, size) ? FileKind::Image : FileKind::NotImage;
}

bool newer(const FileStamp& a, const FileStamp& b) {
  return a.modified.tv_sec != b.modified.tv_sec ? a.modified.tv_sec > b.modified.tv_sec
                                                : a.modified.tv_nsec > b.modified.tv_nsec;
}

// What stands where the result goes, made by an earlier run or not.
enum class Standing { OurResult, OtherSettings, OtherInput, OlderThanInput, Foreign };

// With --auto each file has its own temperature and angle, found only once
// it is decoded; a result of ours with the same exposure is taken for this
// run's, so that the same command run again finishes a batch without
// decoding again what it made. With --light the light asked for must be the
// same too, and without it the result must have been made for no light.
bool made_with_these_settings(const ResultRecord& found, const BatchOptions& options) {
  if (!same_light(found.light, options.light)) return false;
  return options.automatic ? found.settings.exposure == options.settings.exposure
                           : same_settings(found.settings, options.settings);
}

// A record that names its input is believed only for that input, whatever
// the files' times (a copy with its times kept, an older photo under a
// reused name); one of an earlier release, which names none, only when the
// result is newer than the input.
Standing standing_of(const Entry& entry, const BatchOptions& options, ResultRecord* found) {
  if (!earlier_record(entry.output, found)) return Standing::Foreign;
  if (!made_with_these_settings(*found, options)) return Standing::OtherSettings;
  if (found->input.known()) {
    ContentIdentity input;
    std::string why;
    if (stamp_of(entry.input).size != off_t(found->input.size) ||
        !content_identity_of(entry.input, &input, &why) || !same_content(input, found->input))
      return Standing::OtherInput;
    return Standing::OurResult;
  }
  if (!newer(stamp_of(entry.output), stamp_of(entry.input))) return Standing::OlderThanInput;
  return Standing::OurResult;
}

// A result already there: skipped when it is this run's result made
// before, else the failure that says what it is.
void judge_existing_result(Entry& entry, const BatchOptions& options, bool is_input) {
  ResultRecord found;
  const Standing standing = standing_of(entry, options, &found);
  const std::string name = printable(entry.output);
  if (standing == Standing::OurResult) {
    entry.skipped = "its result " + name + " is there already, made with the same settings";
    if (options.automatic)
      entry.skipped = "its result " + name + " is there already, made with the same exposure (" +
                      record_text(found) + ")";
    return;
  }
  if (is_input) {
    entry.failure = "its result " + name +
                    " would overwrite an input (use --suffix, --output-dir or --in-place)";
    return;
  }
  if (standing == Standing::OtherSettings)
    entry.failure = name + " already exists, made with other settings (" + record_text(found) +
                    ") (--overwrite replaces it)";
  else if (standing == Standing::OtherInput)
    entry.failure = name +
                    " already exists, made from another file than this input (--overwrite "
                    "replaces it)";
  else if (standing == Standing::OlderThanInput)
    entry.failure = name + " already exists, older than its input (--overwrite replaces it)";
  else
    entry.failure = name + " already exists (--overwrite replaces it)";
}

std::string link_in_output_folder(const std::string& link) {
  return printable(link) +
         " is a link; results are not written through links inside the output folder";
}

// Sets the failure (or the skip) when the result may not go where it is
// meant to go. A result's place is claimed in *output_keys once no input
// holds it.
void check_result_place(Entry& entry, const BatchOptions& options,
                        const std::set<std::string>& input_keys,
                        std::set<std::string>* output_keys) {
  const std::string out_key = file_identity(entry.output);
  struct stat info;
  std::string why;
  if (!options.in_place && input_keys.count(out_key))
    return judge_existing_result(entry, options, true);
  if (!output_keys->insert(out_key).second) {
    entry.failure =
        "its result " + printable(entry.output) + " would overwrite the result of another file";
    return;
  }
  if (!options.in_place && !options.overwrite && lstat(entry.output.c_str(), &info) == 0)
    return judge_existing_result(entry, options, false);
  if (!options.output_dir.empty() && !no_link_below(options.output_dir, entry.subfolder, &why)) {
    entry.failure = link_in_output_folder(why);
    return;
  }
  if (!entry.subfolder.empty() && !make_folders(folder_of(entry.output), &why)) {
    entry.failure = "cannot make the folder " + printable(folder_of(entry.output)) + ": " + why;
    return;
  }
  if (!folder_writable(entry.output, &why)) entry.failure = why;
}

// libvips takes what it reads and we can write, unless --via-gimp; GIMP
// takes the rest when it is here. The failure otherwise.
void choose_route(Entry& entry, const unsigned char* head, size_t head_size,
                  const BatchOptions& options, const GimpConsole& gimp) {
  entry.probe = probe_file(entry.input, options.max_megapixels);
  if (entry.probe.verdict == Probe::Verdict::Refused) {
    entry.failure = entry.probe.why;
    return;
  }
  if (entry.probe.loader.empty() && !gimp_may_read(head, head_size, entry.input)) {
    entry.failure = "not an image: neither libvips nor GIMP knows its first bytes";
    return;
  }
  if (!entry.probe.converted_from.empty())
    entry.note = " (converted from " + entry.probe.converted_from + " to RGB)";
  entry.note += entry.probe.coding_note;
  if (entry.probe.verdict == Probe::Verdict::Ready && !options.via_gimp) {
    entry.route = Route::Vips;
    return;
  }
  if (gimp.program.empty()) {
    entry.failure = options.via_gimp
                        ? "--via-gimp needs GIMP, and no gimp-console is installed"
                        : entry.probe.why + ", and GIMP, which might, is not installed";
    return;
  }
  entry.route = Route::Gimp;
  if (entry.probe.verdict == Probe::Verdict::Unrecognised)
    entry.note = " (through GIMP: " + entry.probe.why + ")";
  entry.job.format = detect_format(head, head_size);
  entry.job.coding = entry.probe.coding;
}

// One entry per file named, and, with --recursive, per image in a folder
// named; what the walks passed over is counted in *passed_over.
std::vector<Entry> entries_for_inputs(const BatchOptions& options, PassedOver* passed_over) {
  std::vector<Entry> entries;
  for (const std::string& input : options.inputs) {
    struct stat info;
    std::vector<WalkedFile> files;
    if (options.recursive && stat(input.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
      walk_folder(input, kind_of_file, &files, passed_over);
    else
      files.push_back({input, "", ""});
    for (const WalkedFile& file : files) {
      Entry entry;
      entry.input = file.path;
      entry.subfolder = file.subfolder;
      entry.failure = file.failure;
      entry.output = output_path(file.path, options, file.subfolder);
      entries.push_back(entry);
    }
  }
  return entries;
}

// An input that carries our settings is a result of an earlier run: it is
// left alone unless --again.
bool skip_earlier_result(Entry& entry, const BatchOptions& options) {
  ResultRecord earlier;
  if (options.again || !earlier_record(entry.input, &earlier)) return false;
  entry.skipped =
      "a result of an earlier run (" + record_text(earlier) + "); --again adjusts it again";
  return true;
}

}  // namespace

// Reads and checks every input before any work: what can be read, where the
// result goes, and which path takes it.
void prepare_entries(Batch& batch, const GimpConsole& gimp) {
  const BatchOptions& options = *batch.options;
  batch.entries = entries_for_inputs(options, &batch.passed_over);
  std::set<std::string> input_keys;
  for (const Entry& entry : batch.entries) input_keys.insert(file_identity(entry.input));
  std::set<std::string> output_keys;
  const std::string light_note = options.light.given ? light_setting_text(options.light) : "";
  for (Entry& entry : batch.entries) {
    entry.setting_note = light_note;
    if (!entry.failure.empty()) continue;
    unsigned char head[HEAD_SIZE] = {};
    size_t head_size = 0;
    if (!read_input_head(entry, options, head, sizeof head, &head_size)) continue;
    if (skip_earlier_result(entry, options)) continue;
    if (options.in_place) {
      // Through a link, the file it names is what gets replaced.
      const std::string target = link_target(entry.input);
      if (!target.empty()) entry.output = target;
    }
    check_result_place(entry, options, input_keys, &output_keys);
    if (entry.failure.empty() && entry.skipped.empty())
      choose_route(entry, head, head_size, options, gimp);
  }
}
