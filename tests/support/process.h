// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a program with an argument vector (no shell, so any file name passes
// through untouched), its output captured in files.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct ProcessResult {
  int exit_status = -1;
  std::string output;
  std::string errors;
};

// Starts argv (no shell) with extra_environment added to this process's,
// standard input from /dev/null and standard output and error into the two
// files. Its process id, or -1 when it could not be started.
pid_t spawn_program(const std::vector<std::string>& argv,
                    const std::vector<std::string>& extra_environment, const std::string& out_path,
                    const std::string& err_path);

// Starts `sh -c command` (for commands that redirect their own output) and
// returns its process id without waiting.
pid_t spawn_shell(const std::string& command);

// Runs argv to its end, its output captured in files in scratch_dir.
ProcessResult run_program(const std::vector<std::string>& argv,
                          const std::vector<std::string>& extra_environment,
                          const std::string& scratch_dir);
