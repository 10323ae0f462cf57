// SPDX-License-Identifier: GPL-3.0-or-later
#include "process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "scratch.h"

// Starts child programs, either from an argument vector or through /bin/sh, and hands back process
// ids for the caller to wait on. run_program is the blocking form: it spawns, waits, then reads
// back the two files the child wrote. Their names are fixed, so runs that overlap need scratch
// folders of their own.
extern char** environ;

pid_t spawn_program(const std::vector<std::string>& argv,
                    const std::vector<std::string>& extra_environment, const std::string& out_path,
                    const std::string& err_path) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env_strings(extra_environment);
  for (char** e = environ; *e; ++e) env_strings.push_back(*e);
  // Pointers are taken only once env_strings is complete, since a growing vector moves its
  // strings. The extra entries come first, so a getenv that stops at the first match prefers them
  // to inherited ones.
  std::vector<char*> env;
  for (std::string& e : env_strings) env.push_back(e.data());
  env.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so argv[0] must be a path to the program.
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

pid_t spawn_shell(const std::string& command) {
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    // _exit skips the atexit handlers that fork copied, which would otherwise run in the child
    // too.
    _exit(127);
  }
  return pid;
}

ProcessResult run_program(const std::vector<std::string>& argv,
                          const std::vector<std::string>& extra_environment,
                          const std::string& scratch_dir) {
  const std::string out = scratch_dir + "/program-stdout.txt";
  const std::string err = scratch_dir + "/program-stderr.txt";
  ProcessResult result;
  const pid_t pid = spawn_program(argv, extra_environment, out, err);
  if (pid > 0) {
    int raw = 0;
    waitpid(pid, &raw, 0);
    // A child ended by a signal has no exit status and gets -1, like one that never started.
    result.exit_status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  result.output = read_file(out);
  result.errors = read_file(err);
  return result;
}
