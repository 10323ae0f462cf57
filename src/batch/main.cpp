// quorvant-temperature-batch: the plug-in's adjustment applied to many image
// files, in-process with libvips (GIMP's JPEG decode, the same engine), or
// in one headless GIMP session for what libvips cannot read.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include "batch/files.h"
#include "batch/gimp_path.h"
#include "batch/naming.h"
#include "batch/options.h"
#include "batch/vips_file.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr char PROGRAM[] = "quorvant-temperature-batch";

enum class Route { None, Vips, Gimp };

struct Entry {
  std::string input;
  std::string output;   // where the result goes (for --in-place: the file a link names)
  std::string failure;  // set once the file has failed
  std::string note;     // said after the result's name
  Probe probe;
  Route route = Route::None;
  BatchJob job;  // for the GIMP path
  bool finished = false;
  bool done = false;
  bool reported = false;
  double seconds = 0;
  int width = 0, height = 0;
  std::string temp;  // a partial result while one exists
};

// Everything the workers, the GIMP session, the reporter and the signal
// thread share, under one lock.
struct Batch {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<Entry> entries;
  size_t next_report = 0;
  size_t finished = 0;
  bool progress_shown = false;
  Clock::time_point start = Clock::now();
  std::string work_dir;
  const BatchOptions* options = nullptr;
};

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void clear_progress(Batch& b) {
  if (b.progress_shown) std::fputs("\r\033[K", stderr);
  b.progress_shown = false;
}

void print_line(Batch& b, size_t index) {
  Entry& e = b.entries[index];
  clear_progress(b);
  std::string text;
  if (e.done) {
    char line[128];
    std::snprintf(line, sizeof line, "%d x %d, %.1f MP, %.2f s", e.width, e.height,
                  double(e.width) * double(e.height) / 1e6, e.seconds);
    text = std::string(line) + " -> " + printable(e.output) + e.note;
  } else {
    text = "FAILED: " + e.failure;
  }
  std::printf("[%zu/%zu] %s: %s\n", index + 1, b.entries.size(), printable(e.input).c_str(),
              text.c_str());
  std::fflush(stdout);
  e.reported = true;
}

// Lines in input order, as far as the files are finished. Caller holds the lock.
void report_ready(Batch& b) {
  while (b.next_report < b.entries.size() && b.entries[b.next_report].finished)
    print_line(b, b.next_report++);
  if (isatty(2) && b.finished < b.entries.size() && b.finished > 0) {
    const double elapsed = seconds_since(b.start);
    const double rate = double(b.finished) / std::max(elapsed, 1e-3);
    std::fprintf(stderr, "\r\033[K%zu/%zu done, %.1f files/s, about %.0f s left", b.finished,
                 b.entries.size(), rate, double(b.entries.size() - b.finished) / rate);
    b.progress_shown = true;
  }
}

size_t count_done(const Batch& b) {
  size_t done = 0;
  for (const Entry& e : b.entries) done += e.done;
  return done;
}

void print_summary(Batch& b, const char* prefix) {
  clear_progress(b);
  const size_t total = b.entries.size();
  const size_t done = count_done(b);
  std::printf("%s%zu of %zu file%s done, %zu failed, in %.1f s\n", prefix, done, total,
              total == 1 ? "" : "s", total - done, seconds_since(b.start));
  std::fflush(stdout);
}

// Marks a file finished; caller holds the lock.
void finish(Batch& b, Entry& e) {
  e.finished = true;
  ++b.finished;
  report_ready(b);
  b.changed.notify_all();
}

Batch* the_batch = nullptr;

// SIGINT, SIGTERM and SIGHUP arrive here, never in a worker: end GIMP, remove
// partial results and the work folder, say what was done, and leave.
void watch_signals(sigset_t signals) {
  int signal_number = 0;
  sigwait(&signals, &signal_number);
  Batch& b = *the_batch;
  std::lock_guard<std::mutex> hold(b.lock);
  const pid_t group = gimp_process_group;
  if (group > 0) {
    // GIMP ignores SIGTERM while it works, and its plug-ins (in the same
    // group) write files: the whole group goes, and is waited for.
    kill(-group, SIGKILL);
    waitpid(group, nullptr, 0);
    for (int i = 0; i < 100 && kill(-group, 0) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (Entry& e : b.entries)
    if (!e.temp.empty()) unlink(e.temp.c_str());
  if (!b.work_dir.empty()) remove_work_dir(b.work_dir);
  // Every file finished so far gets its line, still in input order.
  for (size_t i = 0; i < b.entries.size(); ++i)
    if (b.entries[i].finished && !b.entries[i].reported) print_line(b, i);
  print_summary(b, ("Stopped by SIG" + std::string(sigabbrev_np(signal_number)) + ": ").c_str());
  _exit(128 + signal_number);
}

// Claims the result's name for a finished temporary file. Caller holds the
// lock, so a signal sees the file either partial or claimed.
void claim(Batch& b, Entry& e) {
  std::string why;
  bool taken = false;
  const bool replace = b.options->in_place || b.options->overwrite;
  if (claim_result(e.temp, e.output, replace, &taken, &why)) {
    e.done = true;
  } else {
    unlink(e.temp.c_str());
    e.failure = taken ? printable(e.output) +
                            " appeared while the file was being processed; it was left alone "
                            "(--overwrite replaces it)"
                      : "cannot write " + printable(e.output) + ": " + why;
  }
  e.temp.clear();
}

// A new temporary file beside the result, registered so a signal removes it.
int open_partial(Batch& b, Entry& e, std::string* why) {
  std::string temp;
  const int fd = create_temp_beside(e.output, &temp, why);
  if (fd < 0) return -1;
  {
    std::lock_guard<std::mutex> hold(b.lock);
    e.temp = temp;
  }
  if (!copy_attributes(fd, b.options->in_place ? e.output : "", why)) {
    close(fd);
    std::lock_guard<std::mutex> hold(b.lock);
    unlink(e.temp.c_str());
    e.temp.clear();
    return -1;
  }
  return fd;
}

bool disk_nearly_full(const std::string& folder) {
  struct statvfs space;
  return statvfs(folder.c_str(), &space) == 0 &&
         double(space.f_bavail) * double(space.f_frsize) < 32e6;
}

// One attempt at a file: a partial result written and flushed, or a reason.
bool try_vips_entry(Batch& b, Entry& e, const PreparedSettings* prepared, std::string* why) {
  const int fd = open_partial(b, e, why);
  if (fd < 0) {
    *why = "cannot write beside " + printable(e.output) + ": " + *why;
    return false;
  }
  SaveOptions save;
  save.jpeg_quality = b.options->jpeg_quality;
  bool ok = process_with_vips(e.input, e.probe, prepared, save, fd, why);
  // libvips says only "write error"; a full disk is the usual cause.
  if (!ok && why->find("write error") != std::string::npos &&
      disk_nearly_full(e.output.substr(0, e.output.find_last_of('/') + 1) + "."))
    *why = "no space left on the device for " + printable(e.output);
  if (ok && !finish_file(fd, why)) {
    ok = false;
    *why = "cannot write " + printable(e.output) + ": " + *why;
  }
  close(fd);
  if (!ok) {
    std::lock_guard<std::mutex> hold(b.lock);
    if (!e.temp.empty()) unlink(e.temp.c_str());
    e.temp.clear();
  }
  return ok;
}

// libvips keeps one error text for the whole process, so while several
// files are in work a failure's text may be another file's. A failed file
// is tried once more alone, and that attempt's reason is the one reported.
std::shared_mutex alone;

void run_vips_entry(Batch& b, Entry& e, const PreparedSettings* prepared, bool shared) {
  const Clock::time_point start = Clock::now();
  std::string why;
  bool ok;
  {
    std::shared_lock<std::shared_mutex> together(alone);
    ok = try_vips_entry(b, e, prepared, &why);
  }
  if (!ok && shared) {
    std::unique_lock<std::shared_mutex> by_itself(alone);
    why.clear();
    ok = try_vips_entry(b, e, prepared, &why);
  }
  std::lock_guard<std::mutex> hold(b.lock);
  e.seconds = seconds_since(start);
  e.width = e.probe.width;
  e.height = e.probe.height;
  if (ok)
    claim(b, e);
  else
    e.failure = why;
  finish(b, e);
}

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
  }
}

// A full disk under the work folder shows in GIMP only as a missing status
// or a failed save; a small write says which.
bool work_dir_has_room(const std::string& work_dir, std::string* why) {
  const std::string probe = work_dir + "/room";
  const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    *why = errno_text(errno);
    return false;
  }
  char block[4096] = {};
  const bool ok = write(fd, block, sizeof block) == ssize_t(sizeof block) && fsync(fd) == 0;
  if (!ok) *why = errno_text(errno == 0 ? ENOSPC : errno);
  close(fd);
  unlink(probe.c_str());
  return ok;
}

// The GIMP path, in this thread: damage is looked for with libvips first
// (GIMP's loaders often warn and go on), then one session does the rest.
void run_gimp_entries(Batch& b, const GimpConsole& gimp, std::vector<size_t> indices) {
  const BatchOptions& options = *b.options;
  std::vector<size_t> session;
  std::vector<BatchJob> jobs;
  for (size_t index : indices) {
    Entry& e = b.entries[index];
    std::string why;
    bool whole = e.probe.verdict != Probe::Verdict::Ready;
    if (!whole) {
      std::shared_lock<std::shared_mutex> together(alone);
      whole = verify_decodes(e.input, e.probe, &why);
    }
    if (!whole) {
      std::unique_lock<std::shared_mutex> by_itself(alone);
      whole = verify_decodes(e.input, e.probe, &why);
    }
    if (!whole) {
      std::lock_guard<std::mutex> hold(b.lock);
      e.failure = why;
      finish(b, e);
      continue;
    }
    const std::string n = std::to_string(jobs.size());
    std::string extension = format_extension(e.job.format, e.input);
    if (!extension.empty()) extension = "." + extension;
    e.job.work_input = b.work_dir + "/in-" + n + extension;
    e.job.work_output = b.work_dir + "/out-" + n + extension;
    if (!link_to(e.input, e.job.work_input, &why)) {
      std::lock_guard<std::mutex> hold(b.lock);
      e.failure = why;
      finish(b, e);
      continue;
    }
    session.push_back(index);
    jobs.push_back(e.job);
  }
  if (jobs.empty()) return;
  {
    std::lock_guard<std::mutex> hold(b.lock);
    clear_progress(b);
    std::printf("Starting GIMP for %zu file%s (GIMP takes a few seconds to start)...\n",
                jobs.size(), jobs.size() == 1 ? "" : "s");
    std::fflush(stdout);
  }
  const Clock::time_point start = Clock::now();
  Clock::time_point last = start;
  size_t failed = 0, done = 0;
  const std::string log = run_gimp_session(
      gimp, b.work_dir, jobs, options.settings, options.jpeg_quality,
      [&] {
        std::lock_guard<std::mutex> hold(b.lock);
        clear_progress(b);
        std::printf("GIMP ready after %.1f s\n", seconds_since(start));
        std::fflush(stdout);
        last = Clock::now();
      },
      [&](size_t i, const std::string& status) {
        Entry& e = b.entries[session[i]];
        const double took = seconds_since(last);
        last = Clock::now();
        char verdict[16] = {}, type[16] = {}, stage[32] = {};
        int width = 0, height = 0;
        std::string why;
        if (std::sscanf(status.c_str(), "ok %d %d %15s", &width, &height, type) == 3) {
          int fd = open_partial(b, e, &why);
          bool ok = fd >= 0 && copy_to_fd(e.job.work_output, fd, &why) && finish_file(fd, &why);
          if (fd >= 0) close(fd);
          unlink(e.job.work_output.c_str());
          std::lock_guard<std::mutex> hold(b.lock);
          e.width = width;
          e.height = height;
          e.seconds = took;
          if (std::string(type) != "rgb")
            e.note = " (converted from " + std::string(type) + " to RGB)" +
                     (e.note.find("through GIMP") != std::string::npos ? e.note : "");
          if (ok) {
            claim(b, e);
          } else {
            if (!e.temp.empty()) unlink(e.temp.c_str());
            e.temp.clear();
            e.failure = "cannot write " + printable(e.output) + ": " + why;
          }
          ++done;
        } else {
          std::lock_guard<std::mutex> hold(b.lock);
          const bool has_stage = std::sscanf(status.c_str(), "%15s %31s", verdict, stage) == 2;
          if (disk_nearly_full(b.work_dir) || !work_dir_has_room(b.work_dir, &why))
            e.failure = "no space left for GIMP's work folder in " +
                        b.work_dir.substr(0, b.work_dir.find_last_of('/')) +
                        " (TMPDIR chooses another place)";
          else if (has_stage)
            e.failure =
                gimp_failure_reason(stage) +
                (e.probe.verdict == Probe::Verdict::Unrecognised && std::string(stage) == "open"
                     ? "; libvips does not read it either"
                     : "");
          else
            e.failure = "GIMP stopped before it got to this file";
          ++failed;
        }
        std::lock_guard<std::mutex> hold(b.lock);
        finish(b, e);
      });
  const std::string messages = gimp_messages(log);
  if (options.verbose || (failed > 0 && done == 0)) {
    std::lock_guard<std::mutex> hold(b.lock);
    if (!messages.empty()) std::fprintf(stderr, "GIMP said:\n%s\n", messages.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  BatchOptions options;
  std::string error;
  if (!parse_batch_options(argc, argv, &options, &error)) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", PROGRAM, error.c_str(),
                 PROGRAM);
    return 2;
  }
  if (options.help) {
    std::fputs(batch_usage(PROGRAM).c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("%s %s\n", PROGRAM, QUORVANT_VERSION);
    return 0;
  }

  // Signals wait for the watcher thread; every thread made later inherits
  // the mask, vips' own included.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  if (!options.output_dir.empty() && !make_folders(options.output_dir, &error)) {
    std::fprintf(stderr, "%s: cannot make the output folder %s: %s\n", PROGRAM,
                 printable(options.output_dir).c_str(), error.c_str());
    return 1;
  }
  if (!options.output_dir.empty() && access(options.output_dir.c_str(), W_OK | X_OK) != 0) {
    std::fprintf(stderr, "%s: cannot write into the output folder %s: %s\n", PROGRAM,
                 printable(options.output_dir).c_str(), errno_text(errno).c_str());
    return 1;
  }

  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t files = options.inputs.size();
  const unsigned workers =
      unsigned(std::min<size_t>(options.jobs > 0 ? size_t(options.jobs) : cores, files));
  if (!start_vips(PROGRAM, int(std::max(1u, cores / std::max(1u, workers))), options.verbose)) {
    std::fprintf(stderr, "%s: libvips could not start\n", PROGRAM);
    return 1;
  }

  Batch b;
  b.options = &options;
  the_batch = &b;
  const GimpConsole gimp = find_gimp_console();
  prepare_entries(b, gimp);
  std::thread(watch_signals, signals).detach();

  std::vector<size_t> vips_indices, gimp_indices;
  {
    std::lock_guard<std::mutex> hold(b.lock);
    for (size_t i = 0; i < b.entries.size(); ++i) {
      Entry& e = b.entries[i];
      if (e.route == Route::Vips) vips_indices.push_back(i);
      if (e.route == Route::Gimp) gimp_indices.push_back(i);
      if (e.route == Route::None) finish(b, e);
    }
  }
  if (!gimp_indices.empty()) {
    b.work_dir = make_work_dir(&error);
    std::string why;
    if (!b.work_dir.empty() && !work_dir_has_room(b.work_dir, &why))
      error = "no room for GIMP's work folder in " + b.work_dir + ": " + why;
    if (b.work_dir.empty() || !why.empty()) {
      std::lock_guard<std::mutex> hold(b.lock);
      for (size_t i : gimp_indices) {
        b.entries[i].failure = error;
        finish(b, b.entries[i]);
      }
      gimp_indices.clear();
    }
  }

  // Prepared once; every worker and every vips thread reads it.
  const auto prepared = std::make_unique<PreparedSettings>(prepare_settings(options.settings));
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  const size_t pool_size = std::min<size_t>(workers, vips_indices.size());
  for (size_t w = 0; w < pool_size; ++w)
    pool.emplace_back([&] {
      for (size_t k; (k = next++) < vips_indices.size();)
        run_vips_entry(b, b.entries[vips_indices[k]], prepared.get(), pool_size > 1);
    });
  if (!gimp_indices.empty()) run_gimp_entries(b, gimp, gimp_indices);
  for (std::thread& t : pool) t.join();

  std::lock_guard<std::mutex> hold(b.lock);
  report_ready(b);
  if (!b.work_dir.empty()) remove_work_dir(b.work_dir);
  b.work_dir.clear();
  print_summary(b, "");
  const bool all_done = count_done(b) == b.entries.size();
  std::fflush(stdout);
  // Straight out: a signal now must not print a second summary.
  _exit(all_done ? 0 : 1);
}
