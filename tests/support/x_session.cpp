#include "x_session.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace {

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

// On a display Xvfb picks itself (-displayfd), so that it never meets
// another test's server: X's abstract sockets are shared with the host even
// from inside a chroot, where lock files in /tmp are not.
XServer start_xvfb() {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) throw std::runtime_error("cannot make a pipe for Xvfb");
  XServer server;
  server.pid = fork();
  if (server.pid == 0) {
    close(pipe_ends[0]);
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
    const std::string fd = std::to_string(pipe_ends[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipe_ends[1]);
  // Xvfb writes the display number once it takes connections.
  std::string number;
  char c = 0;
  while (read(pipe_ends[0], &c, 1) == 1 && c != '\n') number += c;
  close(pipe_ends[0]);
  if (number.empty()) throw std::runtime_error("Xvfb did not start");
  server.display = ":" + number;
  return server;
}

void stop_xvfb(const XServer& server) {
  if (server.pid <= 0) return;
  kill(server.pid, SIGTERM);
  waitpid(server.pid, nullptr, 0);
}

std::string run_on_display(const XServer& server, const std::string& command) {
  const std::string full = "DISPLAY='" + server.display + "' " + command + " 2>/dev/null";
  std::string output;
  if (FILE* pipe = popen(full.c_str(), "r")) {
    char chunk[256];
    while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, n);
    pclose(pipe);
  }
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

std::string wait_for_window(const XServer& server, const std::string& name_regex, int seconds) {
  const std::string found = run_on_display(
      server, "timeout " + std::to_string(seconds) +
                  " xdotool search --sync --onlyvisible --name '" + name_regex + "'");
  return found.substr(0, found.find('\n'));
}

bool wait_for_window_gone(const XServer& server, const std::string& name_regex, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (run_on_display(server, "xdotool search --onlyvisible --name '" + name_regex + "'").empty())
      return true;
    pause_ms(100);
  }
  return false;
}

void press_keys(const XServer& server, const std::string& keys) {
  run_on_display(server, "xdotool key --delay 50 " + keys);
}

std::string read_field(const XServer& server, char mnemonic) {
  press_keys(server, std::string("alt+") + mnemonic + " ctrl+a");
  // GTK hands the selection over asynchronously; wait until it settles.
  std::string text;
  for (int i = 0; i < 20; ++i) {
    pause_ms(100);
    const std::string now = run_on_display(server, "xclip -o -selection primary");
    if (!now.empty() && now == text) break;
    text = now;
  }
  return text;
}

void type_field(const XServer& server, char mnemonic, const std::string& text) {
  press_keys(server, std::string("alt+") + mnemonic + " ctrl+a");
  run_on_display(server, "xdotool type --delay 30 -- '" + text + "'");
  press_keys(server, "Tab");
}
