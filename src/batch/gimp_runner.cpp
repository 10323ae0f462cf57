// The files for GIMP, checked, linked into the work folder and handed to one
// GIMP session, whose per-file statuses become results or reasons.
#include "batch/gimp_runner.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "batch/files.h"
#include "batch/naming.h"
#include "batch/signal_watch.h"
#include "batch/vips_runner.h"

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
  // fsync makes the disk take the block now; a write alone can succeed in memory and run out of
  // space later.
  const bool ok = write(fd, block, sizeof block) == ssize_t(sizeof block) && fsync(fd) == 0;
  // The reason is taken before close and unlink, which may change errno. A short write need not
  // set it, so zero is reported as no space.
  if (!ok) *why = errno_text(errno == 0 ? ENOSPC : errno);
  close(fd);
  unlink(probe.c_str());
  return ok;
}

// The GIMP path, in this thread: damage is looked for with libvips first
// (GIMP's loaders often warn and go on), then one session does the rest.
void run_gimp_entries(Batch& batch, const GimpConsole& gimp, std::vector<size_t> indices) {
  const BatchOptions& options = *batch.options;
  std::vector<size_t> session;
  std::vector<BatchJob> jobs;
  for (size_t index : indices) {
    Entry& entry = batch.entries[index];
    std::string why;
    // A file whose verdict is not Ready skips both decode checks and goes to GIMP unverified.
    bool whole = entry.probe.verdict != Probe::Verdict::Ready;
    if (!whole) {
      std::shared_lock<std::shared_mutex> together(batch.vips_error_text_lock);
      whole = verify_decodes(entry.input, entry.probe, &why);
    }
    // The second try holds the lock alone: libvips keeps one error buffer for the process, so a
    // decode running beside the first could have mixed its text into the reason.
    if (!whole) {
      std::unique_lock<std::shared_mutex> by_itself(batch.vips_error_text_lock);
      whole = verify_decodes(entry.input, entry.probe, &why);
    }
    if (!whole) {
      std::lock_guard<std::mutex> hold(batch.lock);
      entry.failure = why;
      finish(batch, entry);
      continue;
    }
    // Numbered by accepted jobs, not by index, to match the status files batch_script names: with
    // indices 4, 7 and 9, if 7 fails, file 9 becomes in-1.
    const std::string n = std::to_string(jobs.size());
    std::string extension = format_extension(entry.job.format, entry.input);
    if (!extension.empty()) extension = "." + extension;
    entry.job.work_input = batch.work_dir + "/in-" + n + extension;
    entry.job.work_output = batch.work_dir + "/out-" + n + extension;
    {
      std::lock_guard<std::mutex> hold(batch.lock);
      // Taken before GIMP starts, so that a change to the output during the session can be told
      // from it.
      entry.read_stamp = stamp_of(entry.output);
    }
    if (!link_to(entry.input, entry.job.work_input, &why)) {
      std::lock_guard<std::mutex> hold(batch.lock);
      entry.failure = why;
      finish(batch, entry);
      continue;
    }
    // Both lists grow together and only here, so session[i] is the entry behind jobs[i]. The
    // copied job already has its work paths.
    session.push_back(index);
    jobs.push_back(entry.job);
  }
  if (jobs.empty()) return;
  {
    std::lock_guard<std::mutex> hold(batch.lock);
    clear_progress(batch);
    std::printf("Starting GIMP for %zu file%s (GIMP takes a few seconds to start)...\n",
                jobs.size(), jobs.size() == 1 ? "" : "s");
    std::fflush(stdout);
  }
  const Clock::time_point start = Clock::now();
  // Moved on when GIMP is ready, so the first file's seconds leave out the start-up.
  Clock::time_point last = start;
  size_t failed = 0, done = 0;
  const std::string log = run_gimp_session(
      gimp, batch.work_dir, jobs, options.settings, options.jpeg_quality, &batch.gimp_process_group,
      [&] {
        std::lock_guard<std::mutex> hold(batch.lock);
        clear_progress(batch);
        std::printf("GIMP ready after %.1f s\n", seconds_since(start));
        std::fflush(stdout);
        last = Clock::now();
      },
      [&](size_t i, const std::string& status) {
        Entry& entry = batch.entries[session[i]];
        const double took = seconds_since(last);
        last = Clock::now();
        char verdict[16] = {}, type[16] = {}, stage[32] = {};
        int width = 0, height = 0;
        std::string why;
        // "ok 800 600 gray" fills all three; "fail open" or an empty status does not, and goes to
        // the failure branch.
        if (std::sscanf(status.c_str(), "ok %d %d %15s", &width, &height, type) == 3) {
          int fd = open_partial(batch, entry, &why);
          // Each step runs only if the one before succeeded, so the reason is that of the first
          // failure. The copy is made before batch.lock is taken below, so it does not hold up the
          // report.
          bool ok = fd >= 0 && copy_to_fd(entry.job.work_output, fd, &why) && finish_file(fd, &why);
          if (fd >= 0) close(fd);
          unlink(entry.job.work_output.c_str());
          std::lock_guard<std::mutex> hold(batch.lock);
          entry.width = width;
          entry.height = height;
          entry.seconds = took;
          if (std::string(type) != "rgb")
            entry.note = " (converted from " + std::string(type) + " to RGB)" +
                     (entry.note.find("through GIMP") != std::string::npos ? entry.note : "");
          if (ok) {
            claim(batch, entry);
          } else {
            if (!entry.temp.empty()) unlink(entry.temp.c_str());
            entry.temp.clear();
            entry.failure = "cannot write " + printable(entry.output) + ": " + why;
          }
          // Counts a job GIMP completed even when its result could not be written here.
          ++done;
        } else {
          std::lock_guard<std::mutex> hold(batch.lock);
          const bool has_stage = std::sscanf(status.c_str(), "%15s %31s", verdict, stage) == 2;
          // The room probe is written only when disk_nearly_full says no. For a work folder /tmp/w
          // the message names /tmp.
          if (disk_nearly_full(batch.work_dir) || !work_dir_has_room(batch.work_dir, &why))
            entry.failure = "no space left for GIMP's work folder in " +
                        batch.work_dir.substr(0, batch.work_dir.find_last_of('/')) +
                        " (TMPDIR chooses another place)";
          else if (has_stage)
            entry.failure =
                gimp_failure_reason(stage, gimp) +
                (entry.probe.verdict == Probe::Verdict::Unrecognised && std::string(stage) == "open"
                     ? "; libvips does not read it either"
                     : "");
          else
            entry.failure = "GIMP stopped before it got to this file";
          ++failed;
        }
        // The lock taken in either branch is released by now; one thread must not lock a
        // std::mutex twice.
        std::lock_guard<std::mutex> hold(batch.lock);
        finish(batch, entry);
      });
  const std::string messages = gimp_messages(log);
  // Without verbose, GIMP's words are shown only when it failed at least one file and completed
  // none.
  if (options.verbose || (failed > 0 && done == 0)) {
    std::lock_guard<std::mutex> hold(batch.lock);
    if (!messages.empty()) std::fprintf(stderr, "GIMP said:\n%s\n", messages.c_str());
  }
}
