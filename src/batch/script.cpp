/*
 * Builds the Scheme program that GIMP runs for a batch: the settings as global definitions, the
 * fixed procedures, then one call per job. GIMP answers through files in the work folder: a ready
 * file once the definitions are read, then a status file for each job. Paths go into the text
 * unescaped, so each one is first checked against a narrow set of characters.
 */
#include "batch/script.h"

#include <sstream>
#include <stdexcept>

// Nothing accepted here can end or escape a Scheme string: quotes, backslashes, spaces and bytes
// outside ASCII are refused, so "/tmp/a b.png" fails at the space. The explicit ranges do not
// change with the locale, as isalnum can.
bool safe_for_script(const std::string& path) {
  if (path.empty()) return false;
  for (char c : path) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '/' || c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

namespace {

// qt-job moves `stage` forward before each step, so an error writes the step it happened in, such
// as "fail adjust", and the script goes on to the next job. Success is written only after the
// save, as "ok 800 600 gray"; the type is read before the conversion to RGB, so it describes the
// input. qt-save merges several layers before asking for the active drawable, because merging
// replaces them; xcf keeps its layers.
const char PROCEDURES[] = R"SCHEME(
(define (qt-write path text)
  (let ((port (open-output-file path))) (display text port) (newline port) (close-output-port port)))

(define (qt-layers image)
  (let ((layers (cadr (gimp-image-get-layers image))))
    (let loop ((i 0) (found '()))
      (if (< i (vector-length layers))
          (loop (+ i 1) (if (= 0 (car (gimp-item-is-group (vector-ref layers i))))
                            (cons (vector-ref layers i) found) found))
          (reverse found)))))

(define (qt-save image format path)
  (if (and (not (string=? format "xcf")) (> (car (gimp-image-get-layers image)) 1))
      (gimp-image-merge-visible-layers image CLIP-TO-IMAGE))
  (let ((drawable (car (gimp-image-get-active-drawable image))))
    (cond ((string=? format "jpg")
           (file-jpeg-save RUN-NONINTERACTIVE image drawable path path
                           qt-jpeg-quality 0 1 0 "" 2 1 0 0))
          ((string=? format "png")
           ; GIMP's own PNG defaults, but zlib's usual level 6: level 9 takes three
           ; times as long for files about 2 % smaller.
           (let ((defaults (file-png-get-defaults)))
             (apply file-png-save2 (append (list RUN-NONINTERACTIVE image drawable path path
                                                 (car defaults) 6)
                                           (cddr defaults)))))
          ((string=? format "gif")
           (gimp-image-convert-indexed image CONVERT-DITHER-NONE CONVERT-PALETTE-GENERATE 256
                                       FALSE FALSE "")
           (gimp-file-save RUN-NONINTERACTIVE image drawable path path))
          (else (gimp-file-save RUN-NONINTERACTIVE image drawable path path)))))

(define (qt-job status in out format)
  (let ((stage "open"))
    (catch (qt-write status (string-append "fail " stage))
      (let* ((image (car (gimp-file-load RUN-NONINTERACTIVE in in)))
             (base (car (gimp-image-base-type image)))
             (type (cond ((= base RGB) "rgb") ((= base GRAY) "gray") (else "indexed"))))
        (set! stage "convert")
        (if (not (= base RGB)) (gimp-image-convert-rgb image))
        (set! stage "adjust")
        (for-each (lambda (layer)
                    (quorvant-temperature RUN-NONINTERACTIVE image layer
                                          qt-temperature qt-angle qt-exposure))
                  (qt-layers image))
        (set! stage "save")
        (qt-save image format out)
        (qt-write status (string-append "ok " (number->string (car (gimp-image-width image)))
                                        " " (number->string (car (gimp-image-height image)))
                                        " " type))
        (gimp-image-delete image)))))
)SCHEME";

// A refused path throws, and no script is returned at all, so paths must pass safe_for_script
// before they get here.
std::string quoted(const std::string& path) {
  if (!safe_for_script(path)) throw std::logic_error("unsafe path in batch script: " + path);
  return "\"" + path + "\"";
}

}  // namespace

std::string batch_script(const std::string& work_dir, const std::vector<BatchJob>& jobs,
                         const TemperatureVals& settings, int jpeg_quality) {
  std::ostringstream s;
  // Seventeen significant digits let a double be read back exactly.
  s.precision(17);
  // A quality of 90 becomes 0.9, the scale the JPEG procedure takes. The ready file is written
  // after the definitions and before the first job.
  s << "(define qt-temperature " << settings.temperature << ")\n"
    << "(define qt-angle " << settings.angle << ")\n"
    << "(define qt-exposure " << settings.exposure << ")\n"
    << "(define qt-jpeg-quality " << jpeg_quality / 100.0 << ")\n"
    << PROCEDURES << "(qt-write " << quoted(work_dir + "/ready") << " \"ready\")\n";
  // The position in `jobs` names the status file, so the first job answers in status-0; whoever
  // reads the answers must keep the same order.
  for (size_t i = 0; i < jobs.size(); ++i) {
    s << "(qt-job " << quoted(work_dir + "/status-" + std::to_string(i)) << " "
      << quoted(jobs[i].work_input) << " " << quoted(jobs[i].work_output) << " "
      << "\"" << format_extension(jobs[i].format, jobs[i].work_input) << "\")\n";
  }
  return s.str();
}
