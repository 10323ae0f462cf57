// SPDX-License-Identifier: GPL-3.0-or-later
// What a stop signal does to a run, and how a finished temporary file
// becomes the result without a signal ever seeing it half claimed.
#include "batch/run/signals.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "batch/gimp/console.h"
#include "batch/run/files.h"
#include "batch/run/made_folders.h"
#include "batch/run/naming.h"
#include "batch/run/partial_files.h"

// SIGINT, SIGTERM, SIGHUP and SIGPIPE arrive here, never in a worker: end
// GIMP, remove partial results and the work folder, say what was done, and
// leave. After SIGPIPE standard output is gone: the summary goes to
// standard error.
void watch_signals(sigset_t signals, Batch& batch) {
  int signal_number = 0;
  sigwait(&signals, &signal_number);
  std::lock_guard<std::mutex> hold(batch.lock);
  const pid_t group = batch.gimp_process_group;
  if (group > 0) {
    // GIMP ignores SIGTERM while it works, and its plug-ins (in the same
    // group) write files: the whole group goes, and is waited for.
    kill(-group, SIGKILL);
    waitpid(group, nullptr, 0);
    for (int i = 0; i < 100 && kill(-group, 0) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (Entry& entry : batch.entries)
    if (!entry.temp.empty()) unlink(entry.temp.c_str());
  if (!batch.work_dir.empty()) remove_work_dir(batch.work_dir);
  remove_made_folders_left_empty();
  const std::string stopped = "Stopped by SIG" + std::string(sigabbrev_np(signal_number)) + ": ";
  if (signal_number == SIGPIPE) {
    print_summary(batch, (stopped + "standard output was closed; ").c_str(), stderr);
    _exit(128 + signal_number);
  }
  // Every file finished so far gets its line, still in input order.
  for (size_t i = 0; i < batch.entries.size(); ++i)
    if (batch.entries[i].finished && !batch.entries[i].reported) print_line(batch, i);
  print_summary(batch, stopped.c_str());
  _exit(128 + signal_number);
}

// Claims the result's name for a finished temporary file. Caller holds the
// lock, so a signal sees the file either partial or claimed.
void claim(Batch& batch, Entry& entry) {
  std::string why;
  bool taken = false;
  const bool replace = batch.options->in_place || batch.options->overwrite;
  // An editor may have saved the picture again while the old one was being
  // adjusted: that save is the user's newest work, and is kept.
  if (batch.options->in_place && !same_version(entry.read_stamp, stamp_of(entry.output))) {
    unlink(entry.temp.c_str());
    entry.temp.clear();
    entry.failure = printable(entry.output) +
                    " changed while it was being adjusted; the new version was kept as it is (run "
                    "the command again to adjust it)";
    return;
  }
  if (claim_result(entry.temp, entry.output, replace, &taken, &why)) {
    entry.done = true;
  } else {
    unlink(entry.temp.c_str());
    entry.failure = taken ? printable(entry.output) +
                                " appeared while the file was being processed; it was left alone "
                                "(--overwrite replaces it)"
                          : "cannot write " + printable(entry.output) + ": " + why;
  }
  entry.temp.clear();
}

// A new temporary file beside the result, registered so a signal removes it.
// Made and registered under the lock, which the signal watcher holds from its
// clean-up to _exit: a file made in between would be left behind.
int open_partial(Batch& batch, Entry& entry, std::string* why) {
  int fd = -1;
  // Checked again here: a folder may have been swapped for a link since.
  std::string link;
  if (!batch.options->output_dir.empty() &&
      !no_link_below(batch.options->output_dir, entry.subfolder, &link)) {
    *why = printable(link) + " is a link, and results are not written through links";
    return -1;
  }
  {
    std::lock_guard<std::mutex> hold(batch.lock);
    std::string temp;
    fd = create_temp_beside(entry.output, &temp, why);
    if (fd < 0) return -1;
    entry.temp = temp;
  }
  if (!copy_attributes(fd, batch.options->in_place ? entry.output : "", why)) {
    close(fd);
    std::lock_guard<std::mutex> hold(batch.lock);
    unlink(entry.temp.c_str());
    entry.temp.clear();
    return -1;
  }
  return fd;
}
