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
  flush_report();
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

void print_summary(Batch& b, const char* prefix, FILE* to) {
  clear_progress(b);
  const size_t total = b.entries.size();
  const size_t done = count_done(b);
  std::fprintf(to, "%s%zu of %zu file%s done, %zu failed, in %.1f s\n", prefix, done, total,
               total == 1 ? "" : "s", total - done, seconds_since(b.start));
  if (to == stdout) flush_report();
}

// Marks a file finished; caller holds the lock.
void finish(Batch& b, Entry& e) {
  e.finished = true;
  ++b.finished;
  report_ready(b);
  b.changed.notify_all();
}
