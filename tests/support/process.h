// Runs a program with an argument vector (no shell, so any file name passes
// through untouched), its output captured in files.
#pragma once

#include <string>
#include <vector>

struct ProcessResult {
  int exit_status = -1;
  std::string output;
  std::string errors;
};

ProcessResult run_program(const std::vector<std::string>& argv,
                          const std::vector<std::string>& extra_environment,
                          const std::string& scratch_dir);
