// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp3_gui.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "gimp3_programs.h"
#include "help_browser.h"
#include "locales.h"
#include "process.h"
#include "scheme3_core.h"

const char GUI3_SCHEME_HELPERS[] = R"SCHEME(

(define (signal name)
  (close-output-port (open-output-file (string-append qt-dir "/" name))))

)SCHEME";

namespace fs = std::filesystem;

namespace {

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

Screenshot read_screenshot(const std::string& png_path) {
  Screenshot shot;
  const std::string raw = png_path + ".rgb";
  const std::string size = png_path + ".size";
  const std::string command = "convert '" + png_path + "' -depth 8 'rgb:" + raw +
                              "' && identify -format '%w %h' '" + png_path + "' >'" + size + "'";
  if (std::system(command.c_str()) != 0) return shot;
  std::istringstream(read_file(size)) >> shot.width >> shot.height;
  const std::string bytes = read_file(raw);
  shot.rgb.assign(bytes.begin(), bytes.end());
  if (shot.rgb.size() != size_t(shot.width) * shot.height * 3) shot = Screenshot{};
  return shot;
}

std::string gui3_plugin_folder(const std::string& profile_dir) {
  return profile_dir + "/plug-ins/quorvant-temperature";
}

std::string gui3_last_values_path(const std::string& profile_dir) {
  return profile_dir + "/plug-in-settings/GimpProcedureConfigRun-quorvant-temperature.last";
}

std::string make_gui3_profile() {
  const std::string profile = make_temp_dir("quorvant-gui3");
  // Folders GIMP writes into when it quits; without them it complains.
  for (const char* folder : {"plug-in-settings", "brushes", "gradients", "patterns", "palettes"})
    fs::create_directories(fs::path(profile) / folder);
  const std::string plugin = gui3_plugin_folder(profile);
  fs::create_directories(plugin);
  const fs::path executable = fs::path(plugin) / "quorvant-temperature";
  fs::copy_file(QUORVANT_GIMP3_PLUGIN_PATH, executable);
  fs::permissions(executable, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  copy_help_pages(plugin);
  fs::copy(QUORVANT_LOCALE_DIR, fs::path(plugin) / "locale", fs::copy_options::recursive);
  // GIMP's own help browser is a separate package; the web browser is the
  // route every installation has.
  std::ofstream(profile + "/gimprc") << "(help-browser web-browser)\n";
  return profile;
}

Gimp3Gui start_gimp3_gui(const std::string& body, const std::string& display,
                         const std::string& profile_dir,
                         const std::vector<std::string>& environment) {
  Gimp3Gui gimp{-1, profile_dir};
  // The operation, for GIMP's GEGL to load from the session's data folder
  // (the stub browser's, when one is installed): OK in the dialog renders
  // through it.
  const char* data_home = std::getenv("XDG_DATA_HOME");
  const std::string data = data_home && *data_home ? data_home : profile_dir + "/data";
  const fs::path operations = fs::path(data) / "gegl-0.4" / "plug-ins";
  fs::create_directories(operations);
  fs::copy_file(QUORVANT_OPERATION_MODULE, operations / "quorvant-temperature.so",
                fs::copy_options::overwrite_existing);
  const std::string script = profile_dir + "/script.scm";
  // Our own temporary folders: no quoting beyond "..." and '...' needed.
  std::ofstream(script) << "(script-fu-use-v3)\n(define qt-out (open-output-file \"" << profile_dir
                        << "/results.txt\"))\n(define qt-dir \"" << profile_dir << "\")\n"
                        << SCHEME3_CORE << GUI3_SCHEME_HELPERS
                        << "\n(catch (emit \"script-error\" qt-last-error)\n"
                        << body << "\n(emit \"finished\"))\n(close-output-port qt-out)\n";
  const std::string command = "cd '" + profile_dir + "' && DISPLAY='" + display +
                              "' GIMP3_DIRECTORY='" + profile_dir + "' XDG_DATA_HOME='" + data +
                              "' G_MESSAGES_DEBUG=quorvant-temperature " +
                              "exec timeout -k 15 600 " + GIMP3_GUI +
                              " -n -f -d -s --batch-interpreter=plug-in-script-fu-eval "
                              "-b '(load \"" +
                              script + "\")' --quit >'" + profile_dir + "/stdout.txt' 2>'" +
                              profile_dir + "/stderr.txt' </dev/null";
  const ScopedEnvironment for_gimp(environment);
  gimp.pid = spawn_shell(command);
  return gimp;
}

Gimp3GuiResult finish_gimp3(const Gimp3Gui& gimp) {
  int raw = 0;
  waitpid(gimp.pid, &raw, 0);
  Gimp3GuiResult result;
  result.exit_status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.output = read_file(gimp.profile_dir + "/stdout.txt");
  result.errors = read_file(gimp.profile_dir + "/stderr.txt");
  result.emitted = read_emitted(gimp.profile_dir + "/results.txt");
  result.finished = result.emitted.count("finished") > 0;
  return result;
}

std::string gimp3_output_so_far(const Gimp3Gui& gimp) {
  return read_file(gimp.profile_dir + "/stdout.txt");
}

void stop_gimp3(const Gimp3Gui& gimp) {
  // The shell has become timeout(1), which hands the signal on to GIMP, and
  // kills it 15 s later if it still runs: GIMP 3 now and then hangs in its
  // exit after SIGTERM.
  if (gimp.pid > 0) kill(gimp.pid, SIGTERM);
}

int start_window_manager(const XServer& server) {
  const int pid = fork();
  if (pid == 0) {
    setenv("DISPLAY", server.display.c_str(), 1);
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(126);
    execlp("openbox", "openbox", static_cast<char*>(nullptr));
    _exit(127);
  }
  // It manages windows mapped after it is up; GIMP's first dialog comes
  // seconds later, but give it a moment in any case.
  pause_ms(500);
  return pid;
}

void stop_window_manager(int pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

void focus_window(const XServer& server, const std::string& window) {
  run_on_display(server, "xdotool windowactivate --sync " + window);
  run_on_display(server, "xdotool windowfocus --sync " + window);
}

void settle_dialog(const XServer& server, const std::string& window, int width, int height) {
  // No --sync: it would wait for ever when the size happens to be right already.
  run_on_display(server, "xdotool windowsize " + window + " " + std::to_string(width) + " " +
                             std::to_string(height));
  focus_window(server, window);
  pause_ms(300);
}

bool wait_for_file(const std::string& path, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (access(path.c_str(), F_OK) == 0) return true;
    pause_ms(100);
  }
  return false;
}
