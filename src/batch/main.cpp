// quorvant-temperature-batch: the plug-in's adjustment applied to many image
// files, in-process with libvips (GIMP's JPEG decode, the same engine), or
// in one headless GIMP session for what libvips cannot read.
//
// This file reads the options and runs the top-level flow; the roles live in
// run_state.h/run_report.cpp (shared state, report lines), signal_watch.cpp,
// prepare_entries.cpp, vips_runner.cpp and gimp_runner.cpp.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "batch/files.h"
#include "batch/gimp_path.h"
#include "batch/gimp_runner.h"
#include "batch/naming.h"
#include "batch/options.h"
#include "batch/prepare_entries.h"
#include "batch/run_state.h"
#include "batch/signal_watch.h"
#include "batch/vips_file.h"
#include "batch/vips_runner.h"

namespace {

constexpr char PROGRAM[] = "quorvant-temperature-batch";

}  // namespace

int main(int argc, char** argv) {
  BatchOptions options;
  std::string error;
  if (!parse_batch_options(argc, argv, &options, &error)) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", PROGRAM, error.c_str(),
                 PROGRAM);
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

  // Signals wait for the watcher thread; every thread made later inherits
  // the mask, vips' own included. SIGPIPE too: a write to a closed pipe then
  // fails with EPIPE, and the report passes it on to the watcher.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  sigaddset(&signals, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  if (!options.output_dir.empty() && !make_folders(options.output_dir, &error)) {
    std::fprintf(stderr, "%s: cannot make the output folder %s: %s\n", PROGRAM,
                 printable(options.output_dir).c_str(), error.c_str());
    return 1;
  }
  if (!options.output_dir.empty() && access(options.output_dir.c_str(), W_OK | X_OK) != 0) {
    std::fprintf(stderr, "%s: cannot write into the output folder %s: %s\n", PROGRAM,
                 printable(options.output_dir).c_str(), errno_text(errno).c_str());
    return 1;
  }

  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t files = options.inputs.size();
  const unsigned workers =
      unsigned(std::min<size_t>(options.jobs > 0 ? size_t(options.jobs) : cores, files));
  if (!start_vips(PROGRAM, int(std::max(1u, cores / std::max(1u, workers))), options.verbose)) {
    std::fprintf(stderr, "%s: libvips could not start\n", PROGRAM);
    return 1;
  }

  Batch batch;
  batch.options = &options;
  MemoryBudget memory(options.max_memory_mb > 0 ? uint64_t(options.max_memory_mb * 1048576.0)
                                                : default_memory_budget());
  batch.memory = &memory;
  const GimpConsole gimp = find_gimp_console();
  prepare_entries(batch, gimp);
  // What an earlier run, killed outright, left where this one writes.
  std::set<std::string> folders;
  for (const Entry& entry : batch.entries)
    if (entry.failure.empty()) folders.insert(folder_of(entry.output));
  for (const std::string& folder : folders) remove_stale_partials(folder);
  std::thread(watch_signals, signals, std::ref(batch)).detach();

  std::vector<size_t> vips_indices, gimp_indices;
  {
    std::lock_guard<std::mutex> hold(batch.lock);
    for (size_t i = 0; i < batch.entries.size(); ++i) {
      Entry& entry = batch.entries[i];
      if (entry.route == Route::Vips) vips_indices.push_back(i);
      if (entry.route == Route::Gimp) gimp_indices.push_back(i);
      if (entry.route == Route::None) finish(batch, entry);
    }
  }
  if (!gimp_indices.empty()) {
    batch.work_dir = make_work_dir(&error);
    std::string why;
    if (!batch.work_dir.empty() && !work_dir_has_room(batch.work_dir, &why))
      error = "no room for GIMP's work folder in " + batch.work_dir + ": " + why;
    if (batch.work_dir.empty() || !why.empty()) {
      std::lock_guard<std::mutex> hold(batch.lock);
      for (size_t i : gimp_indices) {
        batch.entries[i].failure = error;
        finish(batch, batch.entries[i]);
      }
      gimp_indices.clear();
    }
  }

  // Prepared once; every worker and every vips thread reads it.
  const PreparedPtr prepared = prepare_settings(options.settings);
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  const size_t pool_size = std::min<size_t>(workers, vips_indices.size());
  for (size_t w = 0; w < pool_size; ++w)
    pool.emplace_back([&] {
      for (size_t k; (k = next++) < vips_indices.size();)
        run_vips_entry(batch, batch.entries[vips_indices[k]], prepared.get(), pool_size > 1);
    });
  if (!gimp_indices.empty()) run_gimp_entries(batch, gimp, gimp_indices);
  for (std::thread& t : pool) t.join();

  std::lock_guard<std::mutex> hold(batch.lock);
  report_ready(batch);
  if (!batch.work_dir.empty()) remove_work_dir(batch.work_dir);
  batch.work_dir.clear();
  print_summary(batch, "");
  const bool all_done = count_done(batch) == batch.entries.size();
  std::fflush(stdout);
  // Straight out: a signal now must not print a second summary.
  _exit(all_done ? 0 : 1);
}
