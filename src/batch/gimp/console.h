// SPDX-License-Identifier: GPL-3.0-or-later
// The GIMP path: one headless GIMP session runs the Script-Fu program for
// all its files, leaving a status file per file in the work folder.
#pragma once

#include <signal.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "batch/gimp/script.h"

struct GimpConsole {
  std::string program;  // empty: none installed
  int major = 0;        // 2 or 3
  std::string version;  // as it names itself ("X.Y.Z"); empty when it would not say
};

// $QUORVANT_GIMP_CONSOLE, else the first of gimp-console-2.10,
// gimp-console-3 (every GIMP 3.x installs that link) and gimp-console on
// the PATH.
GimpConsole find_gimp_console();

// Runs the session (with `automatic`, --auto: each file's own setting; see
// batch_script) and calls `finished(i, status)` for job i in order as
// GIMP finishes it; status is "" when GIMP ended before writing it.
// `ready()` is called once GIMP has started. *process_group is the
// console's process group while the session runs (0 otherwise), so a
// signal can end GIMP and every plug-in it started. Returns GIMP's log.
std::string run_gimp_session(const GimpConsole& console, const std::string& work_dir,
                             const std::vector<BatchJob>& jobs, const TemperatureVals& settings,
                             bool automatic, const RecordedLight& light, int jpeg_quality,
                             std::atomic<pid_t>* process_group, const std::function<void()>& ready,
                             const std::function<void(size_t, const std::string&)>& finished);

// What a failed stage means, for the FAILED line.
std::string gimp_failure_reason(const std::string& stage, const GimpConsole& console);

// GIMP's log without the plug-in's own trace lines and empty lines.
std::string gimp_messages(const std::string& log);
