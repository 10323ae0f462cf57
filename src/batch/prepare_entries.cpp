// SPDX-License-Identifier: GPL-3.0-or-later
// Which inputs can be done, where each result goes, and which path takes it,
// all decided before the first file is touched.
#include "batch/prepare_entries.h"

#include <sys/stat.h>

#include <set>
#include <string>

#include "batch/files.h"
#include "batch/naming.h"

namespace {

// The first bytes of the input, which name its format; false with the
// failure set when it cannot be read or is empty.
bool read_input_head(Entry& entry, unsigned char* head, size_t capacity, size_t* head_size) {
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

// Empty when the result may go where it is meant to go; else why it may
// not. A result's place is claimed in *output_keys once no input holds it.
std::string result_place_problem(const Entry& entry, const BatchOptions& options,
                                 const std::set<std::string>& input_keys,
                                 std::set<std::string>* output_keys) {
  const std::string out_key = file_identity(entry.output);
  struct stat info;
  std::string why;
  if (!options.in_place && input_keys.count(out_key))
    return "its result " + printable(entry.output) +
           " would overwrite an input (use --suffix, --output-dir or --in-place)";
  if (!output_keys->insert(out_key).second)
    return "its result " + printable(entry.output) + " would overwrite the result of another file";
  if (!options.in_place && !options.overwrite && lstat(entry.output.c_str(), &info) == 0)
    return printable(entry.output) + " already exists (--overwrite replaces it)";
  if (!folder_writable(entry.output, &why)) return why;
  return "";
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

}  // namespace

// Reads and checks every input before any work: what can be read, where the
// result goes, and which path takes it.
void prepare_entries(Batch& batch, const GimpConsole& gimp) {
  const BatchOptions& options = *batch.options;
  std::set<std::string> input_keys;
  for (const std::string& input : options.inputs) input_keys.insert(file_identity(input));
  for (const std::string& input : options.inputs) {
    Entry entry;
    entry.input = input;
    entry.output = output_path(input, options);
    batch.entries.push_back(entry);
  }
  std::set<std::string> output_keys;
  for (Entry& entry : batch.entries) {
    unsigned char head[16] = {};
    size_t head_size = 0;
    if (!read_input_head(entry, head, sizeof head, &head_size)) continue;
    if (options.in_place) {
      // Through a link, the file it names is what gets replaced.
      const std::string target = link_target(entry.input);
      if (!target.empty()) entry.output = target;
    }
    entry.failure = result_place_problem(entry, options, input_keys, &output_keys);
    if (entry.failure.empty()) choose_route(entry, head, head_size, options, gimp);
  }
}
