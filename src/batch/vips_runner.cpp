// One file through libvips, in a worker thread: a partial result beside the
// output, flushed, then claimed.
#include "batch/vips_runner.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "batch/files.h"
#include "batch/naming.h"
#include "batch/signal_watch.h"

bool disk_nearly_full(const std::string& folder) {
  struct statvfs space;
  return statvfs(folder.c_str(), &space) == 0 &&
         double(space.f_bavail) * double(space.f_frsize) < 32e6;
}

namespace {

// One attempt at a file: a partial result written and flushed, or a reason.
bool try_vips_entry(Batch& b, Entry& e, const PreparedSettings* prepared, std::string* why) {
  {
    std::lock_guard<std::mutex> hold(b.lock);
    e.read_stamp = stamp_of(e.output);
  }
  const int fd = open_partial(b, e, why);
  if (fd < 0) {
    *why = "cannot write beside " + printable(e.output) + ": " + *why;
    return false;
  }
  SaveOptions save;
  save.jpeg_quality = b.options->jpeg_quality;
  int width = e.probe.width, height = e.probe.height;
  bool ok = process_with_vips(e.input, e.probe, prepared, save, fd, &width, &height, why);
  {
    std::lock_guard<std::mutex> hold(b.lock);
    e.width = width;
    e.height = height;
  }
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

}  // namespace

// libvips keeps one error text for the whole process, so while several
// files are in work a failure's text may be another file's. A failed file
// is tried once more alone, and that attempt's reason is the one reported.
std::shared_mutex alone;

void run_vips_entry(Batch& b, Entry& e, const PreparedSettings* prepared, bool shared) {
  const uint64_t taken =
      b.memory->take(whole_decode_bytes(e.probe.decoded_whole, e.probe.width, e.probe.height));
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
  b.memory->give_back(taken);
  std::lock_guard<std::mutex> hold(b.lock);
  e.seconds = seconds_since(start);
  if (ok)
    claim(b, e);
  else
    e.failure = why;
  finish(b, e);
}
