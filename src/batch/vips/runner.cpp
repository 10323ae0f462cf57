// SPDX-License-Identifier: GPL-3.0-or-later
// One file through libvips, in a worker thread: a partial result beside the
// output, flushed, then claimed.
#include "batch/vips/runner.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <mutex>
#include <shared_mutex>
#include <string>

#include "batch/record/result_record.h"
#include "batch/run/files.h"
#include "batch/run/naming.h"
#include "batch/run/record_beside.h"
#include "batch/run/signals.h"
#include "batch/vips/process.h"
#include "batch/vips/verify.h"

// Takes one batch entry from its input to a claimed result. run_vips_entry reserves memory, has
// try_vips_entry make a partial file, and may try once more alone if that failed; then it gives
// the memory back and records a claim or the failure. The entry's fields are written under
// batch.lock, which is not held during the long work of decoding and saving. disk_nearly_full
// helps put a clearer reason on failed writes.
bool disk_nearly_full(const std::string& folder) {
  struct statvfs space;
  // False also when statvfs fails, so an unknown state is not reported as a full disk. With
  // 4096-byte blocks, 7812 available ones (31,997,952 bytes) count as nearly full and 7813 do not.
  return statvfs(folder.c_str(), &space) == 0 &&
         double(space.f_bavail) * double(space.f_frsize) < 32e6;
}

namespace {

// One attempt at a file: a partial result written, flushed and found
// whole, or a reason.
bool try_vips_entry(Batch& batch, Entry& entry, const PreparedSettings* prepared,
                    std::string* why) {
  {
    std::lock_guard<std::mutex> hold(batch.lock);
    entry.read_stamp = stamp_of(entry.output);
  }
  ResultRecord record;
  record.settings = batch.options->settings;
  record.light = batch.options->light;
  if (!content_identity_of(entry.input, &record.input, why)) {
    *why = "cannot read it: " + *why;
    return false;
  }
  const int fd = open_partial(batch, entry, why);
  if (fd < 0) {
    *why = "cannot write beside " + printable(entry.output) + ": " + *why;
    return false;
  }
  SaveOptions save;
  save.jpeg_quality = batch.options->jpeg_quality;
  FileResult result;
  // Starts from the probe's size, so that an attempt that fails before decoding still leaves a
  // size in the entry.
  result.width = entry.probe.width;
  result.height = entry.probe.height;
  bool ok = process_with_vips(entry.input, entry.probe, prepared, save, record, fd, &result, why);
  {
    std::lock_guard<std::mutex> hold(batch.lock);
    entry.width = result.width;
    entry.height = result.height;
    entry.record = result.record;
    entry.record_beside = result.tagged == Tagged::InSidecar;
    if (ok && !prepared) entry.setting_note = result.chosen.text;
    if (ok) entry.declined = result.chosen.declined;
  }
  // libvips says only "write error"; a full disk is the usual cause.
  if (!ok && why->find("write error") != std::string::npos &&
      disk_nearly_full(entry.output.substr(0, entry.output.find_last_of('/') + 1) + "."))
    *why = "no space left on the device for " + printable(entry.output);
  // Auto declined the estimate and nothing was written, so the partial file goes; true is returned
  // so that run_vips_entry neither tries again nor reports a failure.
  if (ok && !entry.declined.empty()) {
    close(fd);
    std::lock_guard<std::mutex> hold(batch.lock);
    unlink(entry.temp.c_str());
    entry.temp.clear();
    return true;
  }
  if (ok && !finish_file(fd, why)) {
    ok = false;
    *why = "cannot write " + printable(entry.output) + ": " + *why;
  }
  close(fd);
  if (ok && !result_is_whole(entry.temp, entry.probe.format, why)) {
    ok = false;
    if (disk_nearly_full(folder_of(entry.output)))
      *why = "no space left on the device for " + printable(entry.output) + " (" + *why + ")";
  }
  // Clearing temp leaves the entry without a partial file, so a second attempt starts afresh.
  if (!ok) {
    std::lock_guard<std::mutex> hold(batch.lock);
    if (!entry.temp.empty()) unlink(entry.temp.c_str());
    entry.temp.clear();
  }
  return ok;
}

}  // namespace

// A failed file is tried once more with no other file decoding, and that
// attempt's reason is the one reported (see Batch::vips_error_text_lock).
void run_vips_entry(Batch& batch, Entry& entry, const PreparedSettings* prepared, bool shared) {
  {
    std::lock_guard<std::mutex> hold(batch.lock);
    entry.started = true;
  }
  const Probe& probe = entry.probe;
  const int sample_bytes = probe.samples == SampleType::U16     ? 2
                           : probe.samples == SampleType::Float ? 4
                                                                : 1;
  // Taken once for both attempts and given back after the last. Two bands (gray) or four (RGB)
  // mean that there is alpha.
  const uint64_t taken = batch.memory->take(
      held_bytes({probe.format, probe.decoded_whole, probe.lossy,
                  probe.bands == 2 || probe.bands == 4, probe.width, probe.height, sample_bytes}));
  const Clock::time_point start = Clock::now();
  std::string why;
  bool ok;
  {
    std::shared_lock<std::shared_mutex> together(batch.vips_error_text_lock);
    ok = try_vips_entry(batch, entry, prepared, &why);
  }
  if (!ok && shared) {
    // The shared lock ended with its block above; asking for this one while still holding it would
    // deadlock. It waits for the attempts under way and keeps new ones out.
    std::unique_lock<std::shared_mutex> by_itself(batch.vips_error_text_lock);
    why.clear();
    ok = try_vips_entry(batch, entry, prepared, &why);
  }
  batch.memory->give_back(taken);
  std::unique_lock<std::mutex> hold(batch.lock);
  entry.seconds = seconds_since(start);
  if (ok && entry.declined.empty())
    claim(batch, entry);
  else if (!ok)
    entry.failure = why;
  hold.unlock();
  // Runs without batch.lock so that writing the record does not hold up other workers; finish is
  // then called with the lock held again.
  if (entry.done && entry.record_beside) write_record_beside(batch, entry);
  hold.lock();
  finish(batch, entry);
}
