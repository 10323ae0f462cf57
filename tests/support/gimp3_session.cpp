// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp3_session.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "gimp3_programs.h"
#include "process.h"
#include "scheme3_core.h"
#include "scratch.h"

// Runs one script in a headless GIMP 3 and hands back what it printed and emitted.
// make_gimp3_profile builds the profile folder; run_gimp3_script_fu and run_gimp3_python wrap the
// caller's body in helpers and a catch, write it there as a script, and pass a one-line batch
// command that loads it to run_gimp3. The profile carries all the state between the parts: the
// script writes results.txt, which is read back once GIMP has ended, and the file "path" steers
// the plug-in's wrapper. The Scheme helpers use emit's port qt-out and qt-dir, so both are defined
// ahead of them.
const char SCHEME3_HELPERS[] = R"SCHEME(

(define (emit-text key text)
  (display key qt-out)
  (display " " qt-out)
  (write text qt-out)
  (newline qt-out))


(define (make-layer width height type bytes)
  (let* ((base (if (or (= type GRAY-IMAGE) (= type GRAYA-IMAGE)) GRAY RGB))
         (image (gimp-image-new width height base))
         (layer (gimp-layer-new image "fixture" width height type 100 LAYER-MODE-NORMAL))
         (bpp (gimp-drawable-get-bpp layer)))
    (gimp-image-insert-layer image layer 0 0)
    (let loop ((i 0))
      (if (< i (* width height))
          (let fill ((c (- bpp 1)) (pixel '()))
            (if (>= c 0)
                (fill (- c 1) (cons (vector-ref bytes (+ (* i bpp) c)) pixel))
                (begin
                  (gimp-drawable-set-pixel layer (modulo i width) (quotient i width) pixel)
                  (loop (+ i 1)))))))
    (gimp-image-clean-all image)
    (list image layer)))

(define (emit-pixels key drawable)
  (let ((width (gimp-drawable-get-width drawable))
        (height (gimp-drawable-get-height drawable)))
    (display key qt-out)
    (let loop ((i 0))
      (if (< i (* width height))
          (begin
            (for-each (lambda (c) (display " " qt-out) (display c qt-out))
                      (gimp-drawable-get-pixel drawable (modulo i width) (quotient i width)))
            (loop (+ i 1)))))
    (newline qt-out)))

(define (write-text path text)
  (let ((port (open-output-file path)))
    (display text port)
    (close-output-port port)))

(define (use-path name)
  (write-text (string-append qt-dir "/path") name))

(define (file-text path)
  (catch #f
    (let ((port (open-input-file path)))
      (let loop ((chars '()))
        (let ((c (read-char port)))
          (if (eof-object? c)
              (begin (close-input-port port) (list->string (reverse chars)))
              (loop (cons c chars))))))))
)SCHEME";

// These functions use qt_out and qt_dir, which run_gimp3_python defines above them. emit flushes
// after each line, so lines already emitted survive a crash later in the script. make_layer takes
// 4 bytes a pixel as RGBA and any other count as RGB; in the default formats a 2 by 1 RGB layer
// needs 6 bytes. run_procedure sets 'drawables' through the call for object arrays, since it is a
// list, and adds the second return value to the status only when there is one and it is not empty.
const char PYTHON3_HELPERS[] = R"PYTHON(
import math
import struct
import sys
import traceback

import gi
gi.require_version('Gimp', '3.0')
gi.require_version('Gegl', '0.4')
from gi.repository import Gimp, Gegl, GObject, GLib


def emit(key, *items):
    qt_out.write(key + ''.join(' ' + str(item) for item in items) + '\n')
    qt_out.flush()


def use_path(name):
    with open(qt_dir + '/path', 'w') as f:
        f.write(name)


def make_layer(width, height, bpp, data, precision=Gimp.Precision.U8_NON_LINEAR, fmt=None):
    image = Gimp.Image.new_with_precision(width, height, Gimp.ImageBaseType.RGB, precision)
    kind = Gimp.ImageType.RGBA_IMAGE if bpp == 4 else Gimp.ImageType.RGB_IMAGE
    layer = Gimp.Layer.new(image, 'fixture', width, height, kind, 100, Gimp.LayerMode.NORMAL)
    image.insert_layer(layer, None, 0)
    if fmt is None:
        fmt = "R'G'B'A u8" if bpp == 4 else "R'G'B' u8"
    buffer = layer.get_buffer()
    buffer.set(Gegl.Rectangle.new(0, 0, width, height), fmt, bytes(data))
    buffer.flush()
    image.clean_all()
    return image, layer


def read_pixels(drawable, fmt):
    rect = Gegl.Rectangle.new(0, 0, drawable.get_width(), drawable.get_height())
    return drawable.get_buffer().get(rect, 1.0, fmt, Gegl.AbyssPolicy.NONE)


def run_procedure(name, **properties):
    procedure = Gimp.get_pdb().lookup_procedure(name)
    config = procedure.create_config()
    for key, value in properties.items():
        key = key.replace('_', '-')
        if key == 'drawables':
            config.set_core_object_array(key, value)
        else:
            config.set_property(key, value)
    result = procedure.run(config)
    status = result.index(0).value_nick
    if result.length() > 1 and result.index(1):
        return status + ': ' + result.index(1)
    return status
)PYTHON";

namespace fs = std::filesystem;

// Fills a new folder in the layout GIMP searches: a plug-in is an executable in a folder of the
// same name under plug-ins/. The filesystem calls throw on failure, so a missing build or help
// folder ends the test here instead of showing up later as a missing procedure.
std::string make_gimp3_profile(const Gimp3Setup& setup) {
  const std::string profile = make_temp_dir("quorvant-gimp3");
  const fs::path plugin_dir = fs::path(profile) / "plug-ins" / "quorvant-temperature";
  fs::create_directories(plugin_dir);
  // Where GIMP keeps last values; tests write stored settings there.
  fs::create_directories(fs::path(profile) / "plug-in-settings");
  // Mode 0755, for the plug-in and its wrapper alike: a file written through a stream has no
  // execute bit.
  const auto executable_perms = fs::perms::owner_all | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec;
  // The plug-in itself lies outside plug-ins/, where GIMP would take it for
  // a second plug-in; GIMP starts it through a script that reads which path
  // the next render is to take, so that one session runs cases both ways.
  const fs::path binary = fs::path(profile) / "bin" / "quorvant-temperature";
  fs::create_directories(binary.parent_path());
  // Without options copy_file throws when the target exists, which holds as a rule here: the
  // profile has to be a fresh folder.
  fs::copy_file(QUORVANT_GIMP3_PLUGIN_PATH, binary);
  fs::permissions(binary, executable_perms);
  // The wrapper reads "path" each time GIMP starts the plug-in, so a change counts from the next
  // start. Only the exact word "transfer" sets the variable; another word or no file sets nothing.
  // bash is needed for exec -a, and exec keeps the process GIMP started, with its open pipes.
  const fs::path wrapper = plugin_dir / "quorvant-temperature";
  // GIMP's name for the plug-in (argv[0]) stays the script's: the plug-in
  // finds its help pages by it.
  std::ofstream(wrapper) << "#!/bin/bash\nif [ \"$(cat '" << profile
                         << "/path' 2>/dev/null)\" = transfer ]; then\n"
                            "  export QUORVANT_TEMPERATURE_TRANSFER=1\nfi\nexec -a \"$0\" '"
                         << binary.string() << "' \"$@\"\n";
  // The stream above is a temporary, so the script is already written and closed here.
  fs::permissions(wrapper, executable_perms);
  // The recursive option brings the language folders along; without it only the files directly in
  // the source folder would be copied.
  fs::copy(QUORVANT_HELP_SOURCE_DIR, plugin_dir / "help", fs::copy_options::recursive);
  // Its catalogues beside it, as every install puts them.
  fs::copy(QUORVANT_LOCALE_DIR, plugin_dir / "locale", fs::copy_options::recursive);
  // GIMP's GEGL looks for operations in the user's data folder, which each
  // session has of its own: an operation installed for the user is not seen.
  const fs::path operations = fs::path(profile) / "data" / "gegl-0.4" / "plug-ins";
  // Made even without a module. The path has to match the XDG_DATA_HOME that run_gimp3 sets, which
  // is the profile's data/.
  fs::create_directories(operations);
  // The module gets this fixed name whatever its build calls it.
  if (!setup.operation_module.empty())
    fs::copy_file(setup.operation_module, operations / "quorvant-temperature.so");
  return profile;
}

// Only composes the name; the file need not exist yet.
std::string last_values_path(const std::string& profile_dir) {
  return profile_dir + "/plug-in-settings/GimpProcedureConfigRun-quorvant-temperature.last";
}

namespace {

// The shared end of both runners: it starts GIMP with the given interpreter and batch command,
// waits, and gathers the results. The environment comes by value, so the additions below do not
// reach the caller's list.
Gimp3Result run_gimp3(const std::string& interpreter, const std::string& batch,
                      const std::string& profile_dir, std::vector<std::string> environment) {
  // A display would let an interactive call open its dialog and wait for ever:
  // the tests run GIMP as it runs on a server.
  for (const char* fixed :
       {"DISPLAY=", "WAYLAND_DISPLAY=", "GDK_BACKEND=x11", "G_MESSAGES_DEBUG=quorvant-temperature"})
    environment.push_back(fixed);
  // These two tie GIMP to the profile: its settings and plug-ins come from the folder itself,
  // GEGL's user operations from data/ in it.
  environment.push_back("GIMP3_DIRECTORY=" + profile_dir);
  environment.push_back("XDG_DATA_HOME=" + profile_dir + "/data");
  // timeout ends a GIMP that hangs after 600 seconds, so a stuck script fails its test instead of
  // blocking the whole run.
  const ProcessResult run =
      run_program({"/usr/bin/timeout", "600", GIMP3_CONSOLE, "-i", "-n", "-f", "-c", "--quit",
                   "--batch-interpreter=" + interpreter, "-b", batch},
                  environment, profile_dir);
  Gimp3Result result;
  result.exit_status = run.exit_status;
  result.output = run.output;
  result.errors = run.errors;
  // Read only after GIMP has ended, when the script's port is closed and its lines are complete.
  result.emitted = read_emitted(profile_dir + "/results.txt");
  // Kept apart from the exit status, because GIMP can exit normally after a script that failed.
  result.finished = result.emitted.count("finished") > 0;
  return result;
}

}  // namespace

// The wrapped script switches to version 3 of the dialect first, as the helpers take plain values
// from calls such as gimp-image-new, not lists. A body that fails at its second step leaves the
// first step's lines and a script-error line, but no "finished"; the port is closed either way.
Gimp3Result run_gimp3_script_fu(const std::string& body, const std::string& given_dir,
                                const std::vector<std::string>& environment) {
  const std::string profile = given_dir.empty() ? make_gimp3_profile() : given_dir;
  // Loading from a file means the batch command quotes just a path, and the body may hold any
  // quotes.
  const std::string script = profile + "/script.scm";
  // Our own temporary folders: no quoting beyond "..." needed.
  std::ofstream(script) << "(script-fu-use-v3)\n(define qt-out (open-output-file \"" << profile
                        << "/results.txt\"))\n(define qt-dir \"" << profile << "\")\n"
                        << SCHEME3_CORE << SCHEME3_HELPERS
                        << "\n(catch (emit-text \"script-error\" qt-last-error)\n"
                        << body << "\n(emit \"finished\"))\n(close-output-port qt-out)\n";
  return run_gimp3("plug-in-script-fu-eval", "(load \"" + script + "\")", profile, environment);
}

// The body becomes the function qt_body, so names it assigns are local to it, and an exception
// anywhere in it reaches the one handler that emits script-error.
Gimp3Result run_gimp3_python(const std::string& body, const std::string& given_dir,
                             const std::vector<std::string>& environment) {
  const std::string profile = given_dir.empty() ? make_gimp3_profile() : given_dir;
  const std::string script = profile + "/script.py";
  std::ostringstream text;
  text << "qt_out = open(" << '"' << profile << "/results.txt\", 'w')\nqt_dir = \"" << profile
       << "\"\n"
       << PYTHON3_HELPERS << "\n\ndef qt_body():\n";
  std::istringstream lines(body);
  // Each line moves in by four spaces to sit inside the function, and so do the later lines of a
  // multi-line string literal in the body.
  for (std::string line; std::getline(lines, line);) text << "    " << line << "\n";
  // The closing pass keeps the function valid when the body is empty. repr turns the traceback's
  // line breaks into \n escapes, so that it stays one line of results.
  text << "    pass\n\ntry:\n    qt_body()\n    emit('finished')\nexcept Exception:\n"
          "    emit('script-error', repr(traceback.format_exc()))\nqt_out.close()\n";
  std::ofstream(script) << text.str();
  return run_gimp3("python-fu-eval", "exec(open('" + script + "').read())", profile, environment);
}

// to_string writes each byte as a number, not as a character; an empty input gives (vector).
std::string scheme_vector(const std::vector<unsigned char>& bytes) {
  std::string text = "(vector";
  for (unsigned char b : bytes) text += " " + std::to_string(b);
  return text + ")";
}

// The comma goes before every element but the first: bytes 1, 2, 3 give bytes([1,2,3]), and no
// bytes give bytes([]).
std::string python_bytes(const std::vector<unsigned char>& bytes) {
  std::string text = "bytes([";
  for (size_t i = 0; i < bytes.size(); ++i) text += (i ? "," : "") + std::to_string(bytes[i]);
  return text + "])";
}
