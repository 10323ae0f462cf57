// SPDX-License-Identifier: GPL-3.0-or-later
// The per-file report lines, the progress line and the summary.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "batch/run/batch.h"
#include "batch/run/naming.h"
#include "core/i18n.h"

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

namespace {

// Standard output closed under us (`| head`): SIGPIPE is blocked in every
// thread, so the write fails with EPIPE instead, and the signal is sent on to
// the process, where the signal watcher stops the batch.
void flush_report() {
  if (std::fflush(stdout) != 0 && errno == EPIPE) kill(getpid(), SIGPIPE);
}

}  // namespace

void clear_progress(Batch& batch) {
  if (batch.progress_shown) std::fputs("\r\033[K", stderr);
  batch.progress_shown = false;
}

void print_line(Batch& batch, size_t index) {
  Entry& entry = batch.entries[index];
  clear_progress(batch);
  std::string text;
  if (entry.done) {
    char line[128];
    std::snprintf(line, sizeof line, "%d x %d, %.1f MP, %.2f s", entry.width, entry.height,
                  double(entry.width) * double(entry.height) / 1e6, entry.seconds);
    text = std::string(line) + (entry.setting_note.empty() ? "" : ", " + entry.setting_note) +
           " -> " + printable(entry.output) + entry.note;
  } else if (!entry.skipped.empty()) {
    text = "skipped: " + entry.skipped;
  } else if (!entry.declined.empty()) {
    text = "left as it is: " + entry.declined;
  } else {
    text = "FAILED: " + entry.failure;
  }
  std::printf("[%zu/%zu] %s: %s\n", index + 1, batch.entries.size(), printable(entry.input).c_str(),
              text.c_str());
  flush_report();
  entry.reported = true;
}

// Lines in input order, as far as the files are finished. Caller holds the lock.
void report_ready(Batch& batch) {
  while (batch.next_report < batch.entries.size() && batch.entries[batch.next_report].finished)
    print_line(batch, batch.next_report++);
  if (isatty(2) && batch.finished < batch.entries.size() && batch.finished > 0) {
    const double elapsed = seconds_since(batch.start);
    const double rate = double(batch.finished) / std::max(elapsed, 1e-3);
    // For the person at the terminal, in their language; the lines and the
    // summary on standard output stay English for scripts.
    std::fputs("\r\033[K", stderr);
    std::fprintf(stderr, _("%zu/%zu done, %.1f files/s, about %.0f s left"), batch.finished,
                 batch.entries.size(), rate, double(batch.entries.size() - batch.finished) / rate);
    batch.progress_shown = true;
  }
}

size_t count_done(const Batch& batch) {
  size_t done = 0;
  for (const Entry& entry : batch.entries) done += entry.done;
  return done;
}

bool nothing_failed(const Batch& batch) {
  for (const Entry& entry : batch.entries)
    if (!entry.done && entry.skipped.empty() && entry.declined.empty()) return false;
  return true;
}

namespace {

// How many files ended each way; after a signal some never finished.
struct Tally {
  size_t done = 0, failed = 0, skipped = 0, declined = 0, stopped = 0, not_started = 0;
};

Tally tally(const Batch& batch) {
  Tally counts;
  for (const Entry& entry : batch.entries) {
    if (entry.done)
      ++counts.done;
    else if (!entry.skipped.empty())
      ++counts.skipped;
    else if (!entry.declined.empty())
      ++counts.declined;
    else if (entry.finished)
      ++counts.failed;
    else if (entry.started)
      ++counts.stopped;
    else
      ++counts.not_started;
  }
  return counts;
}

// ", 3 skipped" for a count that is not 0, "" for one that is.
std::string part_unless_none(size_t count, const char* what) {
  return count == 0 ? "" : ", " + std::to_string(count) + " " + what;
}

}  // namespace

void print_passed_over(const Batch& batch) {
  const PassedOver& passed = batch.passed_over;
  const auto part = [](size_t count, const char* one, const char* many) {
    return count == 0 ? std::string()
                      : ", " + std::to_string(count) + " " + (count == 1 ? one : many);
  };
  const std::string parts =
      part(passed.not_images, "file that is not an image", "files that are not images") +
      part(passed.linked_folders, "link to a folder (not followed)",
           "links to folders (not followed)");
  if (parts.empty()) return;
  std::printf("In the folders, passed over: %s\n", parts.c_str() + 2);
  flush_report();
}

void print_summary(Batch& batch, const char* prefix, FILE* to) {
  clear_progress(batch);
  const size_t total = batch.entries.size();
  const Tally counts = tally(batch);
  const std::string rest =
      part_unless_none(counts.skipped, "skipped") +
      part_unless_none(counts.declined, counts.declined == 1 ? "left as it is by --auto"
                                                             : "left as they are by --auto") +
      part_unless_none(counts.stopped, "stopped while in work") +
      part_unless_none(counts.not_started, "not started");
  std::fprintf(to, "%s%zu of %zu file%s done, %zu failed%s, in %.1f s\n", prefix, counts.done,
               total, total == 1 ? "" : "s", counts.failed, rest.c_str(),
               seconds_since(batch.start));
  if (to == stdout) flush_report();
}

// Marks a file finished; caller holds the lock.
void finish(Batch& batch, Entry& entry) {
  entry.finished = true;
  ++batch.finished;
  report_ready(batch);
  batch.changed.notify_all();
}
