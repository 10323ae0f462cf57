// SPDX-License-Identifier: GPL-3.0-or-later
// The per-file report lines, the progress line and the summary.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "batch/naming.h"
#include "batch/run_state.h"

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
    text = std::string(line) + " -> " + printable(entry.output) + entry.note;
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
    std::fprintf(stderr, "\r\033[K%zu/%zu done, %.1f files/s, about %.0f s left", batch.finished,
                 batch.entries.size(), rate, double(batch.entries.size() - batch.finished) / rate);
    batch.progress_shown = true;
  }
}

size_t count_done(const Batch& batch) {
  size_t done = 0;
  for (const Entry& entry : batch.entries) done += entry.done;
  return done;
}

void print_summary(Batch& batch, const char* prefix, FILE* to) {
  clear_progress(batch);
  const size_t total = batch.entries.size();
  const size_t done = count_done(batch);
  std::fprintf(to, "%s%zu of %zu file%s done, %zu failed, in %.1f s\n", prefix, done, total,
               total == 1 ? "" : "s", total - done, seconds_since(batch.start));
  if (to == stdout) flush_report();
}

// Marks a file finished; caller holds the lock.
void finish(Batch& batch, Entry& entry) {
  entry.finished = true;
  ++batch.finished;
  report_ready(batch);
  batch.changed.notify_all();
}
