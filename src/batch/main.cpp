// SPDX-License-Identifier: GPL-3.0-or-later
// quorvant-temperature-batch: the plug-in's adjustment applied to many image
// files, in-process with libvips (GIMP's JPEG decode, the same engine), or
// in one headless GIMP session for what libvips cannot read.
//
// This file reads the options and runs the top-level flow. The run itself
// (options, the shared state and its report, signals, memory, the checks
// before any work) is in run/, the two routes in vips/ and gimp/, what is
// read from and written into files of each format in formats/, and the
// record a result carries of how it was made in record/.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "batch/gimp/console.h"
#include "batch/gimp/runner.h"
#include "batch/run/batch.h"
#include "batch/run/files.h"
#include "batch/run/made_folders.h"
#include "batch/run/naming.h"
#include "batch/run/options.h"
#include "batch/run/partial_files.h"
#include "batch/run/prepare_entries.h"
#include "batch/run/signals.h"
#include "batch/run/translation.h"
#include "batch/vips/runner.h"
#include "batch/vips/start.h"

namespace {

constexpr char PROGRAM[] = "quorvant-temperature-batch";

// Signals wait for the watcher thread; every thread made later inherits
// the mask, vips' own included. SIGPIPE too: a write to a closed pipe then
// fails with EPIPE, and the report passes it on to the watcher.
sigset_t block_stop_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  sigaddset(&signals, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return signals;
}

// --output-dir made if missing, and writable; false once the reason is said.
bool output_folder_ready(const std::string& folder) {
  std::string error;
  if (!make_folders(folder, &error)) {
    std::fprintf(stderr, _("%s: cannot make the output folder %s: %s\n"), PROGRAM,
                 printable(folder).c_str(), error.c_str());
    return false;
  }
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    std::fprintf(stderr, _("%s: cannot write into the output folder %s: %s\n"), PROGRAM,
                 printable(folder).c_str(), errno_text(errno).c_str());
    remove_made_folders_left_empty();
    return false;
  }
  return true;
}

// Files at once: --jobs, else one per core, and never more than the files.
unsigned file_workers(const BatchOptions& options, unsigned cores, size_t files) {
  const size_t wanted = options.jobs > 0 ? size_t(options.jobs) : cores;
  return unsigned(std::max<size_t>(1, std::min<size_t>(wanted, files)));
}

uint64_t memory_budget_bytes(const BatchOptions& options) {
  return options.max_memory_mb > 0 ? uint64_t(options.max_memory_mb * 1048576.0)
                                   : default_memory_budget();
}

// What an earlier run, killed outright, left where this one writes.
void remove_earlier_partials(const Batch& batch) {
  std::set<std::string> folders;
  for (const Entry& entry : batch.entries)
    if (entry.failure.empty() && entry.skipped.empty()) folders.insert(folder_of(entry.output));
  for (const std::string& folder : folders) remove_stale_partials(folder, batch.started_at);
}

// The indices of the files each path takes, in input order.
struct Routes {
  std::vector<size_t> vips;
  std::vector<size_t> gimp;
};

// The files no path takes have failed already; they are finished here.
Routes split_by_route(Batch& batch) {
  Routes routes;
  std::lock_guard<std::mutex> hold(batch.lock);
  for (size_t i = 0; i < batch.entries.size(); ++i) {
    Entry& entry = batch.entries[i];
    if (entry.route == Route::Vips) routes.vips.push_back(i);
    if (entry.route == Route::Gimp) routes.gimp.push_back(i);
    if (entry.route == Route::None) finish(batch, entry);
  }
  return routes;
}

// GIMP's work folder, with room in it; without one, each of `gimp_files`
// fails with the reason and the list is emptied.
void make_gimp_work_dir(Batch& batch, std::vector<size_t>* gimp_files) {
  std::string error;
  batch.work_dir = make_work_dir(&error);
  std::string why;
  if (!batch.work_dir.empty() && !work_dir_has_room(batch.work_dir, &why))
    error = "no room for GIMP's work folder in " + batch.work_dir + ": " + why;
  if (!batch.work_dir.empty() && why.empty()) return;
  std::lock_guard<std::mutex> hold(batch.lock);
  for (size_t index : *gimp_files) {
    batch.entries[index].failure = error;
    finish(batch, batch.entries[index]);
  }
  gimp_files->clear();
}

// The libvips files, each taken by the next worker that is free.
struct VipsQueue {
  std::vector<size_t> files;
  std::atomic<size_t> next{0};
};

// Up to `workers` threads that empty the queue; the queue and `prepared`
// must outlive them.
std::vector<std::thread> start_vips_workers(Batch& batch, VipsQueue& queue,
                                            const PreparedSettings* prepared, unsigned workers) {
  std::vector<std::thread> pool;
  const size_t pool_size = std::min<size_t>(workers, queue.files.size());
  // With one worker no other file of this path is in work beside it, and a
  // failed file is not tried again.
  const bool shared = pool_size > 1;
  for (size_t started = 0; started < pool_size; ++started)
    pool.emplace_back([&batch, &queue, prepared, shared] {
      for (size_t taken; (taken = queue.next++) < queue.files.size();)
        run_vips_entry(batch, batch.entries[queue.files[taken]], prepared, shared);
    });
  return pool;
}

// The last lines and the summary, under the lock for good, then straight
// out: a signal now must not print a second summary.
[[noreturn]] void end_run(Batch& batch) {
  std::lock_guard<std::mutex> hold(batch.lock);
  report_ready(batch);
  if (!batch.work_dir.empty()) remove_work_dir(batch.work_dir);
  batch.work_dir.clear();
  remove_made_folders_left_empty();
  print_summary(batch, "");
  const bool succeeded = nothing_failed(batch);
  std::fflush(stdout);
  _exit(succeeded ? 0 : 1);
}

// Every file checked, then the libvips files in worker threads while this
// thread runs the GIMP session. Never returns, so `batch`, which the signal
// watcher holds until the process ends, lives as long as it is used.
[[noreturn]] void run_batch(const BatchOptions& options, unsigned cores, sigset_t stop_signals) {
  Batch batch;
  batch.options = &options;
  MemoryBudget memory(memory_budget_bytes(options));
  batch.memory = &memory;
  const GimpConsole gimp = find_gimp_console();
  prepare_entries(batch, gimp);
  print_passed_over(batch);
  const unsigned workers = file_workers(options, cores, batch.entries.size());
  set_vips_threads_per_file(int(std::max(1u, cores / workers)));
  remove_earlier_partials(batch);
  std::thread(watch_signals, stop_signals, std::ref(batch)).detach();

  Routes routes = split_by_route(batch);
  if (!routes.gimp.empty()) make_gimp_work_dir(batch, &routes.gimp);

  // Prepared once; every worker and every vips thread reads it. --auto
  // prepares each file's own.
  const PreparedPtr prepared = options.automatic ? nullptr : prepare_settings(options.settings);
  VipsQueue queue;
  queue.files = std::move(routes.vips);
  std::vector<std::thread> pool = start_vips_workers(batch, queue, prepared.get(), workers);
  if (!routes.gimp.empty()) run_gimp_entries(batch, gimp, routes.gimp);
  for (std::thread& worker : pool) worker.join();
  end_run(batch);
}

}  // namespace

int main(int argc, char** argv) {
  use_the_users_language();
  BatchOptions options;
  std::string error;
  if (!parse_batch_options(argc, argv, &options, &error)) {
    std::fprintf(stderr, "%s: %s\n", PROGRAM, error.c_str());
    std::fprintf(stderr, _("Try '%s --help' for more information.\n"), PROGRAM);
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
  const sigset_t stop_signals = block_stop_signals();
  if (!options.output_dir.empty() && !output_folder_ready(options.output_dir)) return 1;

  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  if (!start_vips(PROGRAM, 1, options.verbose)) {
    std::fprintf(stderr, _("%s: libvips could not start\n"), PROGRAM);
    return 1;
  }
  run_batch(options, cores, stop_signals);
}
