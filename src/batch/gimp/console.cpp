// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/gimp/console.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "batch/run/files.h"
#include "shell/trace.h"

extern char** environ;

namespace {

bool on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':'))
    if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

// GIMP names itself "GNU Image Manipulation Program version X.Y.Z"; the
// number is all that is kept.
std::string version_of(const std::string& program) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  const char* argv[] = {program.c_str(), "--version", nullptr};
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, program.c_str(), &actions, nullptr,
                                  const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; !failed && (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, size_t(n));
  close(pipe_ends[0]);
  if (!failed) waitpid(pid, nullptr, 0);
  const size_t at = text.find("version ");
  if (at == std::string::npos) return "";
  const size_t start = at + 8;
  size_t end = start;
  while (end < text.size() &&
         (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.'))
    ++end;
  return text.substr(start, end - start);
}

}  // namespace

GimpConsole find_gimp_console() {
  GimpConsole console;
  const char* override = std::getenv("QUORVANT_GIMP_CONSOLE");
  if (override && *override) {
    // A path that runs nothing means "no GIMP here".
    if (std::strchr(override, '/') ? access(override, X_OK) == 0 : on_path(override))
      console.program = override;
  } else {
    for (const char* name : {"gimp-console-2.10", "gimp-console-3", "gimp-console"})
      if (on_path(name)) {
        console.program = name;
        break;
      }
  }
  if (!console.program.empty()) {
    console.version = version_of(console.program);
    // A console that will not say is taken for 2.10, whose protocol is the
    // older one; every GIMP 3 answers.
    console.major = console.version.rfind("3.", 0) == 0 ? 3 : 2;
  }
  return console;
}

namespace {

// The console's command line: our script loaded, then GIMP told to quit,
// each in the way its major version wants.
std::vector<std::string> console_arguments(const GimpConsole& console,
                                           const std::string& script_path) {
  const std::string load = "(load \"" + script_path + "\")";
  std::vector<std::string> arguments = {console.program, "-i", "-d", "-f", "-n"};
  if (console.major >= 3)
    arguments.insert(arguments.end(),
                     {"-c", "--quit", "--batch-interpreter=plug-in-script-fu-eval", "-b", load});
  else
    arguments.insert(arguments.end(), {"-b", load, "-b", "(gimp-quit 0)"});
  return arguments;
}

// The environment GIMP runs in: ours, but with the messages of the C
// locale, which no language preference of GIMP's overrides (gettext does
// not look at LANGUAGE then), so that the plug-in gives its reason for
// declining --auto in English, the language of the lines; the other
// categories stay as they were, LC_ALL's moved into LANG.
std::vector<std::string> english_messages_environment() {
  std::vector<std::string> environment;
  const char* all = std::getenv("LC_ALL");
  const bool all_set = all && *all;
  for (char** variable = environ; *variable; ++variable) {
    const std::string entry = *variable;
    const std::string name = entry.substr(0, entry.find('='));
    if (name == "LC_ALL" || name == "LC_MESSAGES" ||
        (all_set && (name == "LANG" || name.rfind("LC_", 0) == 0)))
      continue;
    environment.push_back(entry);
  }
  if (all_set) environment.push_back(std::string("LANG=") + all);
  environment.push_back("LC_MESSAGES=C");
  return environment;
}

// Starts the console on our script, reading nothing, writing into `log`, in
// a process group of its own: a signal to us ends GIMP and its plug-ins at
// once. Returns posix_spawnp's error, 0 once it runs as *pid.
int spawn_console(const GimpConsole& console, const std::string& script_path,
                  const std::string& log, pid_t* pid) {
  const std::vector<std::string> arguments = console_arguments(console, script_path);
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  const std::vector<std::string> environment = english_messages_environment();
  std::vector<const char*> envp;
  for (const std::string& variable : environment) envp.push_back(variable.c_str());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // Our blocked stop signals are not GIMP's: it starts with none blocked and
  // every one at its default.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const int failed =
      posix_spawnp(pid, console.program.c_str(), &actions, &attributes,
                   const_cast<char* const*>(argv.data()), const_cast<char* const*>(envp.data()));
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return failed;
}

// The running console as the session follows it.
struct ConsoleWatch {
  pid_t pid = -1;
  bool running = true;
  bool ready_seen = false;
};

// Waits for one status file, calling `ready` on the way once GIMP's ready
// file appears; "" when GIMP ended without writing the status.
std::string wait_for_status(ConsoleWatch& watch, const std::string& work_dir,
                            const std::string& status_path, const std::function<void()>& ready) {
  std::string status;
  while (true) {
    if (!watch.ready_seen && access((work_dir + "/ready").c_str(), F_OK) == 0) {
      watch.ready_seen = true;
      ready();
    }
    if (read_small_file(status_path, &status)) return status;
    if (!watch.running) return "";
    int raw = 0;
    if (waitpid(watch.pid, &raw, WNOHANG) == watch.pid) {
      watch.running = false;
      continue;  // look once more: the status may have been written just before it quit
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

std::string run_gimp_session(const GimpConsole& console, const std::string& work_dir,
                             const std::vector<BatchJob>& jobs, const TemperatureVals& settings,
                             bool automatic, const RecordedLight& light, int jpeg_quality,
                             std::atomic<pid_t>* process_group, const std::function<void()>& ready,
                             const std::function<void(size_t, const std::string&)>& finished) {
  const std::string script_path = work_dir + "/batch.scm";
  std::ofstream(script_path) << batch_script(work_dir, jobs, settings, jpeg_quality, console.major,
                                             automatic, light);
  const std::string log = work_dir + "/gimp.log";
  ConsoleWatch watch;
  const int failed = spawn_console(console, script_path, log, &watch.pid);
  if (failed) {
    for (size_t i = 0; i < jobs.size(); ++i) finished(i, "");
    return "cannot start " + console.program + ": " + std::strerror(failed) + "\n";
  }
  *process_group = watch.pid;
  for (size_t i = 0; i < jobs.size(); ++i)
    finished(i, wait_for_status(watch, work_dir, work_dir + "/status-" + std::to_string(i), ready));
  if (watch.running) waitpid(watch.pid, nullptr, 0);
  *process_group = 0;
  std::string text;
  read_small_file(log, &text, 1 << 20);
  return text;
}

std::string gimp_failure_reason(const std::string& stage, const GimpConsole& console) {
  if (stage == "missing")
    return "the plug-in is not installed for this GIMP (" +
           (console.version.empty() ? "" : "GIMP " + console.version + ", ") + console.program +
           "): install it for that GIMP, or use the command without --via-gimp where libvips "
           "reads the file";
  if (stage == "open")
    return "GIMP could not open it (not an image, damaged, or an unknown format)";
  if (stage == "convert") return "GIMP could not convert it to RGB";
  if (stage == "auto-missing")
    return "the plug-in for this GIMP (" +
           (console.version.empty() ? "" : "GIMP " + console.version + ", ") + console.program +
           ") cannot estimate a cast for --auto: install this version's plug-in for it";
  if (stage == "auto") return "the plug-in could not estimate its cast for --auto";
  if (stage == "locked")
    return "a layer cannot be modified because its contents are locked (unlock its pixels in "
           "GIMP first)";
  if (stage == "adjust") return "the colour adjustment failed on it";
  if (stage == "save") return "GIMP could not save the result in the input's format";
  return "GIMP reported: " + stage;
}

std::string gimp_messages(const std::string& log) {
  std::istringstream lines(log);
  std::string line, kept;
  while (std::getline(lines, line)) {
    // The plug-in's trace and its blank separators.
    if (is_trace_line(line) || line.find_first_not_of(" \t\r") == std::string::npos) continue;
    kept += line + "\n";
  }
  return kept;
}
