// Which inputs can be done, where each result goes, and which path takes it,
// all decided before the first file is touched.
#include "batch/prepare_entries.h"

#include <sys/stat.h>

#include <set>
#include <string>

#include "batch/files.h"
#include "batch/naming.h"

// Reads and checks every input before any work: what can be read, where the
// result goes, and which path takes it.
void prepare_entries(Batch& batch, const GimpConsole& gimp) {
  const BatchOptions& options = *batch.options;
  std::set<std::string> input_keys;
  for (const std::string& input : options.inputs) input_keys.insert(file_identity(input));
  std::set<std::string> output_keys;
  for (const std::string& input : options.inputs) {
    Entry entry;
    entry.input = input;
    entry.output = output_path(input, options);
    batch.entries.push_back(entry);
  }
  for (Entry& entry : batch.entries) {
    std::string why;
    unsigned char head[16] = {};
    size_t head_size = 0;
    if (!read_head(entry.input, head, sizeof head, &head_size, &why)) {
      entry.failure = why;
      continue;
    }
    if (head_size == 0) {
      entry.failure = "it is empty (0 bytes)";
      continue;
    }
    if (options.in_place) {
      // Through a link, the file it names is what gets replaced.
      const std::string target = link_target(entry.input);
      if (!target.empty()) entry.output = target;
    }
    const std::string out_key = file_identity(entry.output);
    struct stat info;
    if (!options.in_place && input_keys.count(out_key)) {
      entry.failure = "its result " + printable(entry.output) +
                  " would overwrite an input (use --suffix, --output-dir or --in-place)";
    } else if (!output_keys.insert(out_key).second) {
      entry.failure =
          "its result " + printable(entry.output) + " would overwrite the result of another file";
    } else if (!options.in_place && !options.overwrite && lstat(entry.output.c_str(), &info) == 0) {
      entry.failure = printable(entry.output) + " already exists (--overwrite replaces it)";
    } else if (!folder_writable(entry.output, &why)) {
      entry.failure = why;
    }
    if (!entry.failure.empty()) continue;

    entry.probe = probe_file(entry.input, options.max_megapixels);
    if (entry.probe.verdict == Probe::Verdict::Refused) {
      entry.failure = entry.probe.why;
      continue;
    }
    if (!entry.probe.converted_from.empty())
      entry.note = " (converted from " + entry.probe.converted_from + " to RGB)";
    entry.note += entry.probe.coding_note;
    if (entry.probe.verdict == Probe::Verdict::Ready && !options.via_gimp) {
      entry.route = Route::Vips;
      continue;
    }
    if (gimp.program.empty()) {
      entry.failure = options.via_gimp ? "--via-gimp needs GIMP, and no gimp-console is installed"
                                   : entry.probe.why + ", and GIMP, which might, is not installed";
      continue;
    }
    entry.route = Route::Gimp;
    if (entry.probe.verdict == Probe::Verdict::Unrecognised)
      entry.note = " (through GIMP: " + entry.probe.why + ")";
    entry.job.format = detect_format(head, head_size);
    entry.job.coding = entry.probe.coding;
  }
}
