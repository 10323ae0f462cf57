// SPDX-License-Identifier: GPL-3.0-or-later
#include "x_session.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace {

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// X clients reach a display through its abstract socket first, and abstract
// sockets are shared by every process on the host, those in the Debian roots
// included, while lock files and socket paths under /tmp are not. So a
// display counts as free only when no abstract socket of its number exists
// either, and the tests in each root count from a number of their own
// (QUORVANT_X_DISPLAYS_FROM, which the root script sets), so that the host
// and the roots never race for one.
bool display_taken(int number) {
  if (access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0) return true;
  std::ifstream sockets("/proc/net/unix");
  const std::string name = "@/tmp/.X11-unix/X" + std::to_string(number);
  for (std::string line; std::getline(sockets, line);) {
    if (line.size() >= name.size() &&
        line.compare(line.size() - name.size(), name.size(), name) == 0)
      return true;
  }
  return false;
}

}  // namespace

XServer start_xvfb(const std::string& screen) {
  const char* from = std::getenv("QUORVANT_X_DISPLAYS_FROM");
  const int first = from && std::atoi(from) > 0 ? std::atoi(from) : 90;
  for (int number = first; number < first + 200; ++number) {
    if (display_taken(number)) continue;
    XServer server;
    server.display = ":" + std::to_string(number);
    server.pid = fork();
    if (server.pid == 0) {
      if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
      execlp("Xvfb", "Xvfb", server.display.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Ready once its socket is there; gone when another server took the
    // number first, and then the next number is tried.
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    for (int i = 0; i < 100; ++i) {
      if (waitpid(server.pid, nullptr, WNOHANG) == server.pid) break;
      if (access(socket.c_str(), F_OK) == 0) return server;
      pause_ms(100);
    }
    kill(server.pid, SIGKILL);
    waitpid(server.pid, nullptr, 0);
  }
  throw std::runtime_error("no free X display for Xvfb");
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
  // xdotool's --sync search gives up at once on an X error, which a window
  // that goes while it looks (GIMP's start makes some) raises: it is asked
  // again until the time is up.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::seconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return "";
    const std::string found = run_on_display(
        server, "timeout " + std::to_string(left.count()) +
                    " xdotool search --sync --onlyvisible --name '" + name_regex + "'");
    if (!found.empty()) return found.substr(0, found.find('\n'));
    pause_ms(250);
  }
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

namespace {

// The text selected in the focused field, once GTK has handed it over.
std::string read_selection(const XServer& server) {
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

}  // namespace

std::string read_field(const XServer& server, char mnemonic) {
  press_keys(server, std::string("alt+") + mnemonic + " ctrl+a");
  return read_selection(server);
}

std::string read_next_field(const XServer& server, char mnemonic) {
  press_keys(server, std::string("alt+") + mnemonic + " Tab ctrl+a");
  return read_selection(server);
}

void type_next_field(const XServer& server, char mnemonic, const std::string& text) {
  press_keys(server, std::string("alt+") + mnemonic + " Tab ctrl+a");
  run_on_display(server, "xdotool type --delay 30 -- '" + text + "'");
  press_keys(server, "Tab");
}

void type_field(const XServer& server, char mnemonic, const std::string& text) {
  press_keys(server, std::string("alt+") + mnemonic + " ctrl+a");
  run_on_display(server, "xdotool type --delay 30 -- '" + text + "'");
  press_keys(server, "Tab");
}
