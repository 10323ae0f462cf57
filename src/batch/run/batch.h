// SPDX-License-Identifier: GPL-3.0-or-later
// The state one run of the batch command shares between its workers, the
// GIMP session, the reporter and the signal thread, and the per-file report
// lines and progress printed from it.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "batch/gimp/console.h"
#include "batch/record/result_record.h"
#include "batch/run/files.h"
#include "batch/run/folder_walk.h"
#include "batch/run/memory_budget.h"
#include "batch/run/options.h"
#include "batch/vips/probe.h"

using Clock = std::chrono::steady_clock;

enum class Route { None, Vips, Gimp };

struct Entry {
  std::string input;
  std::string output;        // where the result goes (for --in-place: the file a link names)
  std::string failure;       // set once the file has failed
  std::string note;          // said after the result's name
  std::string setting_note;  // said before it: the setting --auto chose for this file
  std::string skipped;       // set when the file is left alone, with the reason
  std::string declined;      // --auto left it as it is, with the reason: no result
  std::string subfolder;     // where a file found in a folder walk lies below the folder given
  Probe probe;
  Route route = Route::None;
  BatchJob job;          // for the GIMP path
  bool started = false;  // its work has begun
  bool finished = false;
  bool done = false;
  bool reported = false;
  double seconds = 0;
  int width = 0, height = 0;
  std::string temp;            // a partial result while one exists
  ResultRecord record;         // what the result records of how it was made
  bool record_beside = false;  // its format (or its XMP) cannot hold the record: a sidecar does
  FileStamp read_stamp;        // for --in-place: the output (the input) when its reading began
};

// Everything the workers, the GIMP session, the reporter and the signal
// thread share, under one lock, but for the two members at the end.
struct Batch {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<Entry> entries;
  size_t next_report = 0;
  size_t finished = 0;
  bool progress_shown = false;
  Clock::time_point start = Clock::now();
  time_t started_at = time(nullptr);  // the wall clock's, which files' times are on
  std::string work_dir;
  const BatchOptions* options = nullptr;
  PassedOver passed_over;          // what the folder walks left out
  MemoryBudget* memory = nullptr;  // what files decoded whole may hold at once

  // GIMP's process group while its session runs (0 otherwise), so that the
  // signal watcher can end GIMP and every plug-in it started. Set by the
  // session without the lock, which the session's callbacks take.
  std::atomic<pid_t> gimp_process_group{0};
  // libvips keeps one error text for the whole process, so while several
  // files are in work a failure's text may be another file's. Held shared
  // while files decode together, and exclusively for a failed file's
  // second try, whose reason is then its own.
  std::shared_mutex vips_error_text_lock;
};

double seconds_since(Clock::time_point start);

void clear_progress(Batch& batch);
void print_line(Batch& batch, size_t index);
void report_ready(Batch& batch);
size_t count_done(const Batch& batch);
// Every file done, skipped or left as it is by --auto: the run succeeded.
bool nothing_failed(const Batch& batch);
// What the folder walks passed over, when they passed over anything.
void print_passed_over(const Batch& batch);
void print_summary(Batch& batch, const char* prefix, FILE* to = stdout);
void finish(Batch& batch, Entry& entry);
