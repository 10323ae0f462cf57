// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp_session.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "process.h"

// Runs a Script-Fu body inside GIMP 2.10 and gathers what it left behind. prepare fills a profile
// folder with plug-ins and a script, then returns a shell command; the batch route runs it to the
// end, the window route starts it in the background and leaves the waiting to finish_gimp. Both
// end in collect, which reads the output files back from that profile folder, the only link
// between the two halves. In the helpers, pixels run row by row: at width 4 with 3 channels, i = 5
// is x 1, y 1 and takes bytes 15 to 17.
const char SCHEME_HELPERS[] = R"SCHEME(
(define (emit key . items)
  (display key qt-out)
  (for-each (lambda (x) (display " " qt-out) (display x qt-out)) items)
  (newline qt-out))

(define (make-layer width height type bytes)
  (let* ((base (if (or (= type GRAY-IMAGE) (= type GRAYA-IMAGE)) GRAY RGB))
         (image (car (gimp-image-new width height base)))
         (layer (car (gimp-layer-new image width height type "fixture" 100 LAYER-MODE-NORMAL)))
         (bpp (car (gimp-drawable-bpp layer))))
    (gimp-image-insert-layer image layer 0 0)
    (let loop ((i 0))
      (if (< i (* width height))
          (let ((pixel (make-vector bpp 0)))
            (let fill ((c 0))
              (if (< c bpp)
                  (begin (vector-set! pixel c (vector-ref bytes (+ (* i bpp) c))) (fill (+ c 1)))))
            (gimp-drawable-set-pixel layer (modulo i width) (quotient i width) bpp pixel)
            (loop (+ i 1)))))
    (gimp-image-clean-all image)
    (list image layer)))

(define (emit-pixels key drawable)
  (let ((width (car (gimp-drawable-width drawable)))
        (height (car (gimp-drawable-height drawable))))
    (display key qt-out)
    (let loop ((i 0))
      (if (< i (* width height))
          (let* ((answer (gimp-drawable-get-pixel drawable (modulo i width) (quotient i width)))
                 (pixel (cadr answer)))
            (let each ((c 0))
              (if (< c (car answer))
                  (begin (display " " qt-out) (display (vector-ref pixel c) qt-out) (each (+ c 1)))))
            (loop (+ i 1)))))
    (newline qt-out)))
)SCHEME";

namespace {

// Makes one folder level only, so the parent must exist already. A failing mkdir is ignored, which
// lets a profile be used again; the file inside is then overwritten.
void copy_executable(const std::string& from, const std::string& folder) {
  mkdir(folder.c_str(), 0755);
  const std::string to = folder + "/" + from.substr(from.find_last_of('/') + 1);
  // The temporary stream closes at the end of this statement, so the bytes are on file before
  // chmod adds the execute permission that a newly created file lacks.
  std::ofstream(to, std::ios::binary) << read_file(from);
  chmod(to.c_str(), 0755);
}

// A profile holding the plug-ins under test, and the script in it. Returns
// the shell command that runs `gimp_program` on the script with stdout and
// stderr captured in the profile.
std::string prepare(const std::string& profile_dir, const std::string& body,
                    const std::string& gimp_program, int quit_force) {
  // Folders GIMP writes into when it quits; without them it complains.
  for (const char* folder : {"/plug-ins", "/gradients", "/brushes", "/patterns", "/palettes"})
    mkdir((profile_dir + folder).c_str(), 0755);
  // Has to follow the loop above, which creates the plug-ins folder this one goes into.
  copy_executable(QUORVANT_PLUGIN_PATH, profile_dir + "/plug-ins/quorvant-temperature");
  // Its catalogues beside it, as every install puts them.
  std::filesystem::copy(
      QUORVANT_LOCALE_DIR, profile_dir + "/plug-ins/quorvant-temperature/locale",
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  copy_executable(QUORVANT_CALL_PLUGIN_PATH, profile_dir + "/plug-ins/quorvant-test-call");
  copy_executable(QUORVANT_PIXELS_PLUGIN_PATH, profile_dir + "/plug-ins/quorvant-test-pixels");

  const std::string results = profile_dir + "/results.txt";
  const std::string script = profile_dir + "/script.scm";
  // qt-out is defined ahead of the body because emit writes to it. An error in the body jumps to
  // the catch handler, which emits "script-error" and skips "finished"; the port is closed either
  // way.
  std::ofstream(script) << "(define qt-out (open-output-file \"" << results << "\"))\n"
                        << "(define qt-dir \"" << profile_dir << "\")\n"
                        << SCHEME_HELPERS << "\n(catch (emit \"script-error\")\n"
                        << body << "\n(emit \"finished\"))\n(close-output-port qt-out)\n";
  // Paths here are our own temporary folders: no quoting beyond '...' needed.
  return "cd '" + profile_dir + "' && GIMP2_DIRECTORY='" + profile_dir + "' exec timeout 600 " +
         gimp_program + " -b '(load \"" + script + "\")' -b '(gimp-quit " +
         std::to_string(quit_force) + ")' >'" + profile_dir + "/stdout.txt' 2>'" + profile_dir +
         "/stderr.txt' </dev/null";
}

// Expects a raw wait status, not an exit code: a process ended by a signal has no exit code and
// gives -1.
GimpBatchResult collect(const std::string& profile_dir, int raw_status) {
  GimpBatchResult result;
  result.exit_status = WIFEXITED(raw_status) ? WEXITSTATUS(raw_status) : -1;
  result.output = read_file(profile_dir + "/stdout.txt");
  result.errors = read_file(profile_dir + "/stderr.txt");
  result.emitted = read_emitted(profile_dir + "/results.txt");
  // The exit status alone can't tell whether the body got through; this key is there only if no
  // error cut it short.
  result.finished = result.emitted.count("finished") > 0;
  return result;
}

}  // namespace

// Any run of whitespace separates, so no empty words come out, and a blank line gives an empty
// vector.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> result;
  for (std::string word; in >> word;) result.push_back(word);
  return result;
}

// to_string gets each byte as an int, so it prints a number and not a character: bytes 0 and 255
// give "(vector 0 255)", no bytes "(vector)".
std::string scheme_bytes(const std::vector<unsigned char>& bytes) {
  std::string text = "(vector";
  for (unsigned char b : bytes) text += " " + std::to_string(b);
  return text + ")";
}

GimpBatchResult run_gimp_batch(const std::string& body, const std::string& given_dir) {
  const std::string profile_dir = given_dir.empty() ? make_temp_dir("quorvant-gimp") : given_dir;
  const std::string command = prepare(profile_dir, body, "gimp-console-2.10 -i -d -f -n", 0);
  // std::system blocks until GIMP has quit and returns a status in waitpid's form, so collect can
  // decode both routes alike.
  return collect(profile_dir, std::system(command.c_str()));
}

// DISPLAY is exported as a statement of its own because a prefix assignment would reach only the
// cd that begins the prepared command, not GIMP after the &&.
GimpProcess start_gimp_gui(const std::string& body, const std::string& display) {
  GimpProcess process;
  process.profile_dir = make_temp_dir("quorvant-gui");
  // Force the quit: images left dirty would otherwise ask to be saved.
  const std::string command = "export DISPLAY='" + display + "'; " +
                              prepare(process.profile_dir, body, "gimp -n -f -d -s", 1);
  process.pid = spawn_shell(command);
  return process;
}

// Call it once for each started process: waitpid reaps the child, and the output files are
// complete only after it returns.
GimpBatchResult finish_gimp(const GimpProcess& process) {
  int raw = 0;
  waitpid(process.pid, &raw, 0);
  return collect(process.profile_dir, raw);
}
