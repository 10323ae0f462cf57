// What a stop signal does to a run, and how a finished temporary file
// becomes the result without a signal ever seeing it half claimed.
#include "batch/signal_watch.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "batch/files.h"
#include "batch/gimp_path.h"
#include "batch/naming.h"

Batch* the_batch = nullptr;

// SIGINT, SIGTERM, SIGHUP and SIGPIPE arrive here, never in a worker: end
// GIMP, remove partial results and the work folder, say what was done, and
// leave. After SIGPIPE standard output is gone: the summary goes to
// standard error.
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
  const std::string stopped = "Stopped by SIG" + std::string(sigabbrev_np(signal_number)) + ": ";
  if (signal_number == SIGPIPE) {
    print_summary(b, (stopped + "standard output was closed; ").c_str(), stderr);
    _exit(128 + signal_number);
  }
  // Every file finished so far gets its line, still in input order.
  for (size_t i = 0; i < b.entries.size(); ++i)
    if (b.entries[i].finished && !b.entries[i].reported) print_line(b, i);
  print_summary(b, stopped.c_str());
  _exit(128 + signal_number);
}

// Claims the result's name for a finished temporary file. Caller holds the
// lock, so a signal sees the file either partial or claimed.
void claim(Batch& b, Entry& e) {
  std::string why;
  bool taken = false;
  const bool replace = b.options->in_place || b.options->overwrite;
  // An editor may have saved the picture again while the old one was being
  // adjusted: that save is the user's newest work, and is kept.
  if (b.options->in_place && !same_version(e.read_stamp, stamp_of(e.output))) {
    unlink(e.temp.c_str());
    e.temp.clear();
    e.failure = printable(e.output) +
                " changed while it was being adjusted; the new version was kept as it is (run "
                "the command again to adjust it)";
    return;
  }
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
// Made and registered under the lock, which the signal watcher holds from its
// clean-up to _exit: a file made in between would be left behind.
int open_partial(Batch& b, Entry& e, std::string* why) {
  int fd = -1;
  {
    std::lock_guard<std::mutex> hold(b.lock);
    std::string temp;
    fd = create_temp_beside(e.output, &temp, why);
    if (fd < 0) return -1;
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
