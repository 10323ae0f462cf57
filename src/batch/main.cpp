// quorvant-temperature-batch: applies the procedure to many image files in
// one headless GIMP session.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "batch/files.h"
#include "batch/naming.h"
#include "batch/options.h"
#include "batch/script.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Entry {
  std::string input;
  std::string output;
  std::string failure;  // set once the file has failed
  BatchJob job;
  bool done = false;
};

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Checks each input before GIMP starts: readable, a known destination, and
// no result that would land on an input or on another file's result.
void prepare_entries(const BatchOptions& options, const std::string& work_dir,
                     std::vector<Entry>* entries) {
  std::set<std::string> input_keys;
  for (const std::string& input : options.inputs) input_keys.insert(file_identity(input));
  std::set<std::string> output_keys;
  int index = 0;
  for (const std::string& input : options.inputs) {
    Entry entry;
    entry.input = input;
    entry.output = output_path(input, options);
    const int n = index++;
    std::string why;
    unsigned char head[16] = {};
    size_t head_size = 0;
    if (!read_head(input, head, sizeof head, &head_size, &why)) {
      entry.failure = why;
    } else {
      const std::string out_key = file_identity(entry.output);
      if (!options.in_place && input_keys.count(out_key)) {
        entry.failure = "its result " + printable(entry.output) +
                        " would overwrite an input (use --suffix, --output-dir or --in-place)";
      } else if (!output_keys.insert(out_key).second) {
        entry.failure =
            "its result " + printable(entry.output) + " would overwrite the result of another file";
      }
    }
    entry.job.format = detect_format(head, head_size);
    std::string extension = format_extension(entry.job.format, input);
    if (!extension.empty()) extension = "." + extension;
    entry.job.work_input = work_dir + "/in-" + std::to_string(n) + extension;
    entry.job.work_output = work_dir + "/out-" + std::to_string(n) + extension;
    if (entry.failure.empty() && !link_to(input, entry.job.work_input, &why)) entry.failure = why;
    entries->push_back(entry);
  }
}

std::string failure_reason(const std::string& stage) {
  if (stage == "open")
    return "GIMP could not open it (not an image, damaged, or an unknown format)";
  if (stage == "convert") return "GIMP could not convert it to RGB";
  if (stage == "adjust") return "the colour adjustment failed on it";
  if (stage == "save") return "GIMP could not save the result in the input's format";
  return "GIMP reported: " + stage;
}

int spawn_gimp(const std::string& work_dir, const std::string& script_path) {
  const char* override = std::getenv("QUORVANT_GIMP_CONSOLE");
  const std::string program = override && *override ? override : "gimp-console-2.10";
  const std::string load = "(load \"" + script_path + "\")";
  const std::string log = work_dir + "/gimp.log";
  std::vector<const char*> argv = {
      program.c_str(), "-i", "-d", "-f", "-n", "-b", load.c_str(), "-b", "(gimp-quit 0)", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, program.c_str(), &actions, nullptr,
                                  const_cast<char* const*>(argv.data()), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) {
    std::fprintf(stderr, "quorvant-temperature-batch: cannot start %s: %s\n", program.c_str(),
                 std::strerror(failed));
    return -1;
  }
  return pid;
}

void report(size_t position, size_t total, const Entry& entry, const std::string& text) {
  std::printf("[%zu/%zu] %s: %s\n", position, total, printable(entry.input).c_str(), text.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  BatchOptions options;
  std::string error;
  const std::string program = "quorvant-temperature-batch";
  if (!parse_batch_options(argc, argv, &options, &error)) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program.c_str(),
                 error.c_str(), program.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(batch_usage(program).c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("%s %s\n", program.c_str(), QUORVANT_VERSION);
    return 0;
  }
  if (!options.output_dir.empty() && !make_folders(options.output_dir, &error)) {
    std::fprintf(stderr, "%s: cannot make the output folder %s: %s\n", program.c_str(),
                 printable(options.output_dir).c_str(), error.c_str());
    return 1;
  }

  const std::string work_dir = make_work_dir(&error);
  if (work_dir.empty()) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
    return 1;
  }
  std::vector<Entry> entries;
  prepare_entries(options, work_dir, &entries);
  const size_t total = entries.size();
  std::vector<BatchJob> jobs;
  for (Entry& entry : entries) {
    if (entry.failure.empty()) jobs.push_back(entry.job);
  }

  const Clock::time_point start = Clock::now();
  int gimp = -1;
  if (!jobs.empty()) {
    const std::string script_path = work_dir + "/batch.scm";
    std::ofstream(script_path) << batch_script(work_dir, jobs, options.settings,
                                               options.jpeg_quality);
    std::printf("Starting GIMP for %zu file%s (GIMP takes a few seconds to start)...\n",
                jobs.size(), jobs.size() == 1 ? "" : "s");
    std::fflush(stdout);
    gimp = spawn_gimp(work_dir, script_path);
  }

  // Files are reported in order; GIMP handles them one after another and
  // leaves a status file for each.
  size_t position = 0;
  size_t next_job = 0;
  bool gimp_running = gimp > 0;
  bool ready_reported = false;
  Clock::time_point last = start;
  for (Entry& entry : entries) {
    ++position;
    if (!entry.failure.empty()) {
      report(position, total, entry, "FAILED: " + entry.failure);
      continue;
    }
    const std::string status_path = work_dir + "/status-" + std::to_string(next_job++);
    std::string status;
    while (true) {
      if (!ready_reported && access((work_dir + "/ready").c_str(), F_OK) == 0) {
        std::printf("GIMP ready after %.1f s\n", seconds_since(start));
        std::fflush(stdout);
        ready_reported = true;
        last = Clock::now();
      }
      if (read_small_file(status_path, &status)) break;
      if (!gimp_running) break;
      int raw = 0;
      if (waitpid(gimp, &raw, WNOHANG) == gimp) {
        gimp_running = false;
        continue;  // look once more: the status may have been written just before it quit
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const double took = seconds_since(last);
    last = Clock::now();
    std::istringstream words(status);
    std::string verdict;
    words >> verdict;
    if (verdict == "ok") {
      long width = 0, height = 0;
      std::string type;
      words >> width >> height >> type;
      if (!move_file(entry.job.work_output, entry.output, &error)) {
        entry.failure = "cannot write " + printable(entry.output) + ": " + error;
        report(position, total, entry, "FAILED: " + entry.failure);
        continue;
      }
      entry.done = true;
      char line[256];
      std::snprintf(line, sizeof line, "%ld x %ld, %.1f MP, %.2f s", width, height,
                    double(width) * double(height) / 1e6, took);
      std::string text = std::string(line) + " -> " + printable(entry.output);
      if (type != "rgb") text += " (converted from " + type + " to RGB)";
      report(position, total, entry, text);
    } else if (verdict == "fail") {
      std::string stage;
      words >> stage;
      entry.failure = failure_reason(stage);
      report(position, total, entry, "FAILED: " + entry.failure);
    } else {
      entry.failure = "GIMP stopped before it got to this file";
      report(position, total, entry, "FAILED: " + entry.failure);
    }
  }
  if (gimp_running) waitpid(gimp, nullptr, 0);

  size_t done = 0;
  for (const Entry& entry : entries) done += entry.done;
  const size_t failed = total - done;
  if (options.verbose || (failed > 0 && gimp > 0 && done == 0)) {
    std::string log;
    read_small_file(work_dir + "/gimp.log", &log, 1 << 20);
    if (!log.empty()) std::fprintf(stderr, "GIMP said:\n%s\n", log.c_str());
  }
  remove_work_dir(work_dir);
  std::printf("%zu of %zu file%s done, %zu failed, in %.1f s\n", done, total, total == 1 ? "" : "s",
              failed, seconds_since(start));
  return failed == 0 ? 0 : 1;
}
