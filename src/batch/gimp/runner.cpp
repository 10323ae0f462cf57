// SPDX-License-Identifier: GPL-3.0-or-later
// The files for GIMP, checked, linked into the work folder and handed to one
// GIMP session, whose per-file statuses become results or reasons.
#include "batch/gimp/runner.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "batch/gimp/result.h"
#include "batch/run/auto_setting.h"
#include "batch/run/files.h"
#include "batch/run/naming.h"
#include "batch/run/record_beside.h"
#include "batch/run/signals.h"
#include "batch/vips/decode.h"
#include "batch/vips/runner.h"
#include "batch/vips/verify.h"
#include "core/i18n.h"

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

namespace {

void fail_entry(Batch& batch, Entry& entry, const std::string& why) {
  std::lock_guard<std::mutex> hold(batch.lock);
  entry.failure = why;
  finish(batch, entry);
}

// GIMP's loaders often warn and go on, so damage is looked for with libvips
// first: beside the files in work, then, when that fails, with none beside
// it, so that the reason is this file's own.
bool decodes_without_damage(Batch& batch, const Entry& entry, std::string* why) {
  if (entry.probe.verdict != Probe::Verdict::Ready) return true;
  {
    std::shared_lock<std::shared_mutex> together(batch.vips_error_text_lock);
    if (verify_decodes(entry.input, entry.probe, why)) return true;
  }
  std::unique_lock<std::shared_mutex> by_itself(batch.vips_error_text_lock);
  return verify_decodes(entry.input, entry.probe, why);
}

// The input linked into the work folder as job `number`, under plain names
// that keep the format's extension, which gimp-file-load and gimp-file-save
// go by. The output's stamp is taken first, so that --in-place can tell a
// save made meanwhile from its own.
bool link_into_work_dir(Batch& batch, Entry& entry, size_t number, std::string* why) {
  const std::string name = std::to_string(number);
  std::string extension = format_extension(entry.job.format, entry.input);
  if (!extension.empty()) extension = "." + extension;
  entry.job.work_input = batch.work_dir + "/in-" + name + extension;
  entry.job.work_output = batch.work_dir + "/out-" + name + extension;
  {
    std::lock_guard<std::mutex> hold(batch.lock);
    entry.read_stamp = stamp_of(entry.output);
  }
  return link_to(entry.input, entry.job.work_input, why);
}

// What the session is given: job i is the file batch.entries[entries[i]].
struct SessionFiles {
  std::vector<size_t> entries;
  std::vector<BatchJob> jobs;
};

// The files that decode cleanly and could be linked; the others fail here.
SessionFiles files_for_session(Batch& batch, const std::vector<size_t>& indices) {
  SessionFiles session;
  for (size_t index : indices) {
    Entry& entry = batch.entries[index];
    std::string why;
    if (!decodes_without_damage(batch, entry, &why) ||
        !content_identity_of(entry.input, &entry.job.input, &why) ||
        !link_into_work_dir(batch, entry, session.jobs.size(), &why)) {
      fail_entry(batch, entry, why);
      continue;
    }
    session.entries.push_back(index);
    session.jobs.push_back(entry.job);
  }
  return session;
}

// How the session is going: when it and the current file's time began.
struct SessionProgress {
  Clock::time_point start = Clock::now();
  Clock::time_point last = start;
};

// GIMP works through its files in order: the one after the last status is
// the one in work.
void mark_started(Batch& batch, const SessionFiles& session, size_t job) {
  if (job >= session.entries.size()) return;
  std::lock_guard<std::mutex> hold(batch.lock);
  batch.entries[session.entries[job]].started = true;
}

void say_gimp_is_starting(Batch& batch, size_t files) {
  std::lock_guard<std::mutex> hold(batch.lock);
  clear_progress(batch);
  std::printf("Starting GIMP for %zu file%s (GIMP takes a few seconds to start)...\n", files,
              files == 1 ? "" : "s");
  std::fflush(stdout);
}

void say_gimp_is_ready(Batch& batch, SessionProgress& progress) {
  std::lock_guard<std::mutex> hold(batch.lock);
  clear_progress(batch);
  std::printf("GIMP ready after %.1f s\n", seconds_since(progress.start));
  std::fflush(stdout);
  progress.last = Clock::now();
}

// GIMP's result, with the input's XMP and the record (an XCF has its
// record in parasites already), written beside the output, found whole and
// claimed. GIMP converts gray and indexed images itself, so its status
// names the type it started from.
void keep_gimp_result(Batch& batch, Entry& entry, int width, int height, const std::string& type,
                      const TemperatureVals& applied, double seconds) {
  ResultRecord record;
  record.settings = applied;
  record.light = batch.options->light;
  record.input = entry.job.input;
  std::string bytes, why;
  Tagged tagged = Tagged::InFile;
  bool ok = gimp_result_with_record(entry.job, entry.input, record, &bytes, &tagged, &why);
  unlink(entry.job.work_output.c_str());
  if (ok) {
    const int fd = open_partial(batch, entry, &why);
    ok = fd >= 0 && write_all(fd, bytes, &why) && finish_file(fd, &why);
    if (fd >= 0) close(fd);
    if (!ok) why = "cannot write " + printable(entry.output) + ": " + why;
  }
  if (ok && entry.job.format != ImageFormat::XCF) {
    std::shared_lock<std::shared_mutex> together(batch.vips_error_text_lock);
    ok = result_is_whole(entry.temp, entry.job.format, &why);
  }
  std::unique_lock<std::mutex> hold(batch.lock);
  entry.width = width;
  entry.height = height;
  entry.seconds = seconds;
  entry.record = record;
  entry.record_beside = tagged == Tagged::InSidecar;
  if (type != "rgb")
    entry.note = " (converted from " + type + " to RGB)" +
                 (entry.note.find("through GIMP") != std::string::npos ? entry.note : "");
  if (ok) {
    claim(batch, entry);
    hold.unlock();
    if (entry.done && entry.record_beside) write_record_beside(batch, entry);
    return;
  }
  if (!entry.temp.empty()) unlink(entry.temp.c_str());
  entry.temp.clear();
  entry.failure = why;
}

// Why GIMP left no result: a full disk under the work folder first, which
// GIMP shows only as a failed stage or none; else the stage it names.
void explain_gimp_failure(Batch& batch, const GimpConsole& gimp, Entry& entry,
                          const std::string& status) {
  std::lock_guard<std::mutex> hold(batch.lock);
  char verdict[16] = {}, stage[32] = {};
  const bool has_stage = std::sscanf(status.c_str(), "%15s %31s", verdict, stage) == 2;
  std::string why;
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
}

// What --auto found for a file, from the rest of its status: "HUNDREDTHS
// ANGLE REMAINING-U REMAINING-V"; false when that is not there, or out of range.
bool read_found_setting(const char* rest, int exposure, AutoChoice* chosen) {
  int hundredths = 0, angle = 0;
  Cast remaining;
  if (std::sscanf(rest, "%d %d %lf %lf", &hundredths, &angle, &remaining.u, &remaining.v) != 4)
    return false;
  *chosen = auto_choice_from_found(hundredths, angle, remaining, exposure);
  return settings_in_range(chosen->settings);
}

// The plug-in declined the file's cast: its status is "fail auto" and
// GIMP's words for the failed call, which hold the reason, in English as
// GIMP runs for us (see spawn_console). Nothing was saved.
bool take_auto_decline(Batch& batch, Entry& entry, const std::string& status) {
  if (!batch.options->automatic || status.rfind("fail auto ", 0) != 0) return false;
  const char* reason = declined_reason_in(status.substr(10));
  if (!reason) return false;
  std::lock_guard<std::mutex> hold(batch.lock);
  unlink(entry.job.work_output.c_str());
  entry.declined = reason;
  return true;
}

// One status from the session: "ok WIDTH HEIGHT TYPE", with --auto followed
// by the setting found, or a failed stage.
void take_gimp_status(Batch& batch, const GimpConsole& gimp, SessionProgress& progress,
                      Entry& entry, const std::string& status) {
  const double took = seconds_since(progress.last);
  progress.last = Clock::now();
  const BatchOptions& options = *batch.options;
  int width = 0, height = 0, used = 0;
  char type[16] = {};
  AutoChoice chosen;
  chosen.settings = options.settings;
  if (take_auto_decline(batch, entry, status)) {
    // Left as it is: no result to keep.
  } else if (std::sscanf(status.c_str(), "ok %d %d %15s%n", &width, &height, type, &used) != 3) {
    explain_gimp_failure(batch, gimp, entry, status);
  } else if (options.automatic &&
             !read_found_setting(status.c_str() + used, options.settings.exposure, &chosen)) {
    std::lock_guard<std::mutex> hold(batch.lock);
    unlink(entry.job.work_output.c_str());
    entry.failure = "GIMP's estimate for --auto could not be read (" +
                    status.substr(0, status.find('\n')) + ")";
  } else {
    if (options.automatic) {
      std::lock_guard<std::mutex> hold(batch.lock);
      entry.setting_note = chosen.text;
    }
    keep_gimp_result(batch, entry, width, height, type, chosen.settings, took);
  }
  std::lock_guard<std::mutex> hold(batch.lock);
  finish(batch, entry);
}

// GIMP's own words, only when asked for: the FAILED lines say what each
// file's failure was.
void show_gimp_messages(Batch& batch, const std::string& log) {
  if (!batch.options->verbose) return;
  const std::string messages = gimp_messages(log);
  std::lock_guard<std::mutex> hold(batch.lock);
  if (!messages.empty()) std::fprintf(stderr, _("GIMP said:\n%s\n"), messages.c_str());
}

}  // namespace

// The GIMP path, in this thread: damage is looked for with libvips first,
// then one session does the rest.
void run_gimp_entries(Batch& batch, const GimpConsole& gimp, const std::vector<size_t>& indices) {
  const BatchOptions& options = *batch.options;
  const SessionFiles session = files_for_session(batch, indices);
  if (session.jobs.empty()) return;
  say_gimp_is_starting(batch, session.jobs.size());
  SessionProgress progress;
  const std::string log = run_gimp_session(
      gimp, batch.work_dir, session.jobs, options.settings, options.automatic, options.light,
      options.jpeg_quality, &batch.gimp_process_group,
      [&] {
        say_gimp_is_ready(batch, progress);
        mark_started(batch, session, 0);
      },
      [&](size_t job, const std::string& status) {
        take_gimp_status(batch, gimp, progress, batch.entries[session.entries[job]], status);
        mark_started(batch, session, job + 1);
      });
  show_gimp_messages(batch, log);
}
