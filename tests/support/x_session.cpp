#include "x_session.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

namespace {

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

XServer start_xvfb() {
  int number = 90;
  while (exists("/tmp/.X" + std::to_string(number) + "-lock")) ++number;
  XServer server;
  server.display = ":" + std::to_string(number);
  server.pid = fork();
  if (server.pid == 0) {
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execlp("Xvfb", "Xvfb", server.display.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
  for (int i = 0; i < 100 && !exists(socket); ++i) pause_ms(100);
  if (!exists(socket)) throw std::runtime_error("Xvfb did not start on " + server.display);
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
