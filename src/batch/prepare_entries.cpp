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
void prepare_entries(Batch& b, const GimpConsole& gimp) {
  const BatchOptions& options = *b.options;
  std::set<std::string> input_keys;
  for (const std::string& input : options.inputs) input_keys.insert(file_identity(input));
  std::set<std::string> output_keys;
  for (const std::string& input : options.inputs) {
    Entry e;
    e.input = input;
    e.output = output_path(input, options);
    b.entries.push_back(e);
  }
  for (Entry& e : b.entries) {
    std::string why;
    unsigned char head[16] = {};
    size_t head_size = 0;
    if (!read_head(e.input, head, sizeof head, &head_size, &why)) {
      e.failure = why;
      continue;
    }
    if (head_size == 0) {
      e.failure = "it is empty (0 bytes)";
      continue;
    }
    if (options.in_place) {
      // Through a link, the file it names is what gets replaced.
      const std::string target = link_target(e.input);
      if (!target.empty()) e.output = target;
    }
    const std::string out_key = file_identity(e.output);
    struct stat info;
    if (!options.in_place && input_keys.count(out_key)) {
      e.failure = "its result " + printable(e.output) +
                  " would overwrite an input (use --suffix, --output-dir or --in-place)";
    } else if (!output_keys.insert(out_key).second) {
      e.failure =
          "its result " + printable(e.output) + " would overwrite the result of another file";
    } else if (!options.in_place && !options.overwrite && lstat(e.output.c_str(), &info) == 0) {
      e.failure = printable(e.output) + " already exists (--overwrite replaces it)";
    } else if (!folder_writable(e.output, &why)) {
      e.failure = why;
    }
    if (!e.failure.empty()) continue;

    e.probe = probe_file(e.input, options.max_megapixels);
    if (e.probe.verdict == Probe::Verdict::Refused) {
      e.failure = e.probe.why;
      continue;
    }
    if (!e.probe.converted_from.empty())
      e.note = " (converted from " + e.probe.converted_from + " to RGB)";
    e.note += e.probe.coding_note;
    if (e.probe.verdict == Probe::Verdict::Ready && !options.via_gimp) {
      e.route = Route::Vips;
      continue;
    }
    if (gimp.program.empty()) {
      e.failure = options.via_gimp ? "--via-gimp needs GIMP, and no gimp-console is installed"
                                   : e.probe.why + ", and GIMP, which might, is not installed";
      continue;
    }
    e.route = Route::Gimp;
    if (e.probe.verdict == Probe::Verdict::Unrecognised)
      e.note = " (through GIMP: " + e.probe.why + ")";
    e.job.format = detect_format(head, head_size);
    e.job.coding = e.probe.coding;
  }
}
