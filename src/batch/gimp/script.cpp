// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/gimp/script.h"

#include <sstream>
#include <stdexcept>

#include "batch/formats/xcf_parasite.h"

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

const char PROCEDURES_2[] = R"SCHEME(
(define (qt-write path text)
  (let ((port (open-output-file path))) (display text port) (newline port) (close-output-port port)))

; Every layer that holds pixels, inside groups too, in stacking order.
(define (qt-leaves items)
  (let loop ((i 0) (found '()))
    (if (< i (vector-length items))
        (let ((item (vector-ref items i)))
          (loop (+ i 1)
                (if (= 0 (car (gimp-item-is-group item)))
                    (cons item found)
                    (append (reverse (qt-leaves (cadr (gimp-item-get-children item)))) found))))
        (reverse found))))
(define (qt-layers image) (qt-leaves (cadr (gimp-image-get-layers image))))

; Asked for once per batch: each call costs about half a second.
(define qt-png-defaults #f)

; Every format with its parameters stated: a non-interactive save without
; them takes zeros (WebP at quality 0). `coding` is how the input was
; compressed: "lossless" or "lossy" for WebP, the TIFF compression's name.
(define (qt-tiff-compression coding)
  (cond ((string=? coding "lzw") 1) ((string=? coding "packbits") 2)
        ((string=? coding "deflate") 3) ((string=? coding "jpeg") 4) (else 0)))

(define (qt-save image format coding path parasite-text)
  (if (and (not (string=? format "xcf")) (> (car (gimp-image-get-layers image)) 1))
      (gimp-image-merge-visible-layers image CLIP-TO-IMAGE))
  (let ((drawable (car (gimp-image-get-active-drawable image))))
    (cond ((string=? format "jpg")
           (file-jpeg-save RUN-NONINTERACTIVE image drawable path path
                           qt-jpeg-quality 0 1 0 "" 2 1 0 0))
          ((string=? format "png")
           ; GIMP's own PNG defaults, but zlib's usual level 6 (level 9 takes three
           ; times as long for files about 2 % smaller), and the colour of fully
           ; transparent pixels kept, as the adjustment keeps it.
           (if (not qt-png-defaults) (set! qt-png-defaults (file-png-get-defaults)))
           (let ((d qt-png-defaults))
             (file-png-save2 RUN-NONINTERACTIVE image drawable path path
                             (list-ref d 0) 6 (list-ref d 2) (list-ref d 3) (list-ref d 4)
                             (list-ref d 5) (list-ref d 6) (list-ref d 7) 1)))
          ((string=? format "gif")
           (gimp-image-convert-indexed image CONVERT-DITHER-NONE CONVERT-PALETTE-GENERATE 256
                                       FALSE FALSE "")
           (file-gif-save RUN-NONINTERACTIVE image drawable path path 0 0 0 0))
          ((string=? format "webp")
           ; preset default, lossless or quality 90, alpha at 100, no animation,
           ; EXIF and XMP kept.
           (file-webp-save RUN-NONINTERACTIVE image drawable path path 0
                           (if (string=? coding "lossless") 1 0) 90 100 0 0 0 0 1 0 1 0 0))
          ((string=? format "tif")
           ; (file-tiff-save2 is a stub in 2.10: "Operation not supported".)
           (file-tiff-save RUN-NONINTERACTIVE image drawable path path
                           (qt-tiff-compression coding)))
          ((string=? format "bmp") (file-bmp-save RUN-NONINTERACTIVE image drawable path path))
          ((string=? format "xcf")
           ; The settings, for a later run to know its own result by.
           (gimp-image-attach-parasite image (list qt-parasite-name 1 parasite-text))
           (gimp-xcf-save 0 image drawable path path))
          (else (gimp-file-save RUN-NONINTERACTIVE image drawable path path)))))

; A GIMP without the plug-in fails each file with a reason of its own.
(define qt-plug-in-found
  (= 1 (car (gimp-procedural-db-proc-exists "quorvant-temperature"))))
(define qt-auto-found
  (= 1 (car (gimp-procedural-db-proc-exists "quorvant-temperature-auto"))))

; --auto: one setting per file. A single layer is estimated as it is, the
; colour under transparent pixels too, as the libvips path reads the file;
; several as GIMP shows them together, from a layer made of the visible
; image for the purpose and removed again.
(define (qt-estimate image layers)
  (if (= (length layers) 1)
      (quorvant-temperature-auto RUN-NONINTERACTIVE image (car layers))
      (let ((visible (car (gimp-layer-new-from-visible image image "qt-visible"))))
        (gimp-image-insert-layer image visible 0 0)
        (let ((found (quorvant-temperature-auto RUN-NONINTERACTIVE image visible)))
          (gimp-image-remove-layer image visible)
          found))))

; Script-Fu's catch takes what throw and failed calls raise, not error.
(define (qt-job status in out format coding)
  (let ((stage "missing"))
    (catch (qt-write status (string-append "fail " stage))
      (if (not qt-plug-in-found) (throw "missing"))
      (if (and qt-auto (not qt-auto-found)) (throw "auto-missing"))
      (set! stage "open")
      (let* ((image (car (gimp-file-load RUN-NONINTERACTIVE in in)))
             (base (car (gimp-image-base-type image)))
             (type (cond ((= base RGB) "rgb") ((= base GRAY) "gray") (else "indexed"))))
        (set! stage "depth")
        (if (not (= (car (gimp-image-get-precision image)) PRECISION-U8-GAMMA)) (throw "depth"))
        (set! stage "convert")
        (if (not (= base RGB)) (gimp-image-convert-rgb image))
        (set! stage "auto")
        (let* ((layers (qt-layers image))
               (found (if qt-auto (qt-estimate image layers) qt-fixed)))
          (set! stage "adjust")
          (for-each (lambda (layer)
                      (quorvant-temperature RUN-NONINTERACTIVE image layer
                                            (car found) (cadr found) qt-exposure))
                    layers)
          (set! stage "save")
          (qt-save image format coding out (qt-parasite-text found))
          (qt-write status (string-append "ok " (number->string (car (gimp-image-width image)))
                                          " " (number->string (car (gimp-image-height image)))
                                          " " type (qt-found-text found))))
        (gimp-image-delete image)))))
)SCHEME";

const char PROCEDURES_3[] = R"SCHEME(
(define (qt-write path text)
  (let ((port (open-output-file path))) (display text port) (newline port) (close-output-port port)))

; Every layer that holds pixels, inside groups too, in stacking order.
(define (qt-leaves items)
  (let loop ((i 0) (found '()))
    (if (< i (vector-length items))
        (let ((item (vector-ref items i)))
          (loop (+ i 1)
                (if (gimp-item-is-group item)
                    (append (reverse (qt-leaves (gimp-item-get-children item))) found)
                    (cons item found))))
        (reverse found))))
(define (qt-layers image) (qt-leaves (gimp-image-get-layers image)))

; Every format with its parameters stated. `coding` is how the input was
; compressed: "lossless" or "lossy" for WebP, the TIFF compression's name.
(define (qt-tiff-compression coding)
  (cond ((string=? coding "lzw") "lzw") ((string=? coding "packbits") "packbits")
        ((string=? coding "deflate") "adobe_deflate") ((string=? coding "jpeg") "jpeg")
        (else "none")))

(define (qt-save image format coding path parasite-text)
  (if (and (not (string=? format "xcf")) (> (vector-length (gimp-image-get-layers image)) 1))
      (gimp-image-merge-visible-layers image CLIP-TO-IMAGE))
  (cond ((string=? format "jpg")
         (file-jpeg-export #:run-mode RUN-NONINTERACTIVE #:image image #:file path
                           #:quality qt-jpeg-quality #:smoothing 0.0 #:optimize #t
                           #:progressive #f #:sub-sampling "sub-sampling-1x1" #:baseline #t
                           #:restart 0 #:dct "integer"))
        ((string=? format "png")
         (file-png-export #:run-mode RUN-NONINTERACTIVE #:image image #:file path
                          #:compression 6 #:save-transparent #t))
        ((string=? format "tif")
         (file-tiff-export #:run-mode RUN-NONINTERACTIVE #:image image #:file path
                           #:compression (qt-tiff-compression coding)
                           #:save-transparent-pixels #t #:include-thumbnail #f))
        ((string=? format "gif")
         (gimp-image-convert-indexed image CONVERT-DITHER-NONE CONVERT-PALETTE-GENERATE 256
                                     #f #f "")
         (file-gif-export #:run-mode RUN-NONINTERACTIVE #:image image #:file path
                          #:interlace #f #:as-animation #f))
        ((string=? format "webp")
         (file-webp-export #:run-mode RUN-NONINTERACTIVE #:image image #:file path
                           #:preset "default" #:lossless (string=? coding "lossless")
                           #:quality 90.0 #:alpha-quality 100.0 #:animation #f
                           #:include-exif #t #:include-xmp #t))
        ((string=? format "bmp")
         (file-bmp-export #:run-mode RUN-NONINTERACTIVE #:image image #:file path #:use-rle #f))
        ((string=? format "xcf")
         ; The settings, for a later run to know its own result by.
         (gimp-image-attach-parasite image (list qt-parasite-name 1 parasite-text))
         (gimp-xcf-save RUN-NONINTERACTIVE image path))
        (else (gimp-file-save RUN-NONINTERACTIVE image path -1))))

; A GIMP without the plug-in fails each file with a reason of its own.
(define qt-plug-in-found (gimp-pdb-procedure-exists "quorvant-temperature"))
(define qt-auto-found (gimp-pdb-procedure-exists "quorvant-temperature-auto"))

(define (qt-auto-of image layer)
  (quorvant-temperature-auto #:run-mode RUN-NONINTERACTIVE #:image image
                             #:drawables (vector layer)))

; --auto: one setting per file. A single layer is estimated as it is, the
; colour under transparent pixels too, as the libvips path reads the file;
; several as GIMP shows them together, from a layer made of the visible
; image for the purpose and removed again.
(define (qt-estimate image layers)
  (if (= (length layers) 1)
      (qt-auto-of image (car layers))
      (let ((visible (gimp-layer-new-from-visible image image "qt-visible")))
        (gimp-image-insert-layer image visible 0 0)
        (let ((found (qt-auto-of image visible)))
          (gimp-image-remove-layer image visible)
          found))))

; Script-Fu's catch takes what throw and failed calls raise, not error.
(define (qt-job status in out format coding)
  (let ((stage "missing"))
    (catch (qt-write status (string-append "fail " stage))
      (if (not qt-plug-in-found) (throw "missing"))
      (if (and qt-auto (not qt-auto-found)) (throw "auto-missing"))
      (set! stage "open")
      (let* ((image (gimp-file-load RUN-NONINTERACTIVE in))
             (base (gimp-image-get-base-type image))
             (type (cond ((= base RGB) "rgb") ((= base GRAY) "gray") (else "indexed"))))
        (set! stage "depth")
        (if (not (= (gimp-image-get-precision image) PRECISION-U8-NON-LINEAR)) (throw "depth"))
        (set! stage "convert")
        (if (not (= base RGB)) (gimp-image-convert-rgb image))
        (set! stage "auto")
        (let* ((layers (qt-layers image))
               (found (if qt-auto (qt-estimate image layers) qt-fixed)))
          (set! stage "adjust")
          (for-each (lambda (layer)
                      (quorvant-temperature #:run-mode RUN-NONINTERACTIVE #:image image
                                            #:drawables (vector layer)
                                            #:temperature (car found) #:angle (cadr found)
                                            #:exposure qt-exposure))
                    layers)
          (set! stage "save")
          (qt-save image format coding out (qt-parasite-text found))
          (qt-write status (string-append "ok " (number->string (gimp-image-get-width image))
                                          " " (number->string (gimp-image-get-height image))
                                          " " type (qt-found-text found))))
        (gimp-image-delete image)))))
)SCHEME";

// What both versions' jobs share: the setting each file gets, and how it
// is written into its status and an XCF's parasite. `found` is what
// quorvant-temperature-auto returns, (temperature angle remaining-u
// remaining-v), or the fixed setting in the same shape.
const char FOUND_SETTING[] = R"SCHEME(
(define qt-fixed (list qt-temperature qt-angle 0 0))

(define (qt-hundredths found) (inexact->exact (round (* 100 (car found)))))

; The temperature as the command writes it: the shortest decimal of the
; hundredths ("0.3", "-0.05", "1", "0").
(define (qt-decimal hundredths)
  (let* ((size (abs hundredths)) (whole (quotient size 100)) (fraction (remainder size 100)))
    (string-append (if (< hundredths 0) "-" "") (number->string whole)
                   (cond ((= fraction 0) "")
                         ((= 0 (remainder fraction 10))
                          (string-append "." (number->string (quotient fraction 10))))
                         ((< fraction 10) (string-append ".0" (number->string fraction)))
                         (else (string-append "." (number->string fraction)))))))

(define (qt-parasite-text found)
  (if qt-auto
      (string-append (qt-decimal (qt-hundredths found)) " " (number->string (cadr found)) " "
                     (number->string qt-exposure))
      qt-fixed-parasite-text))

; With --auto the status goes on with "HUNDREDTHS ANGLE REMAINING-U REMAINING-V".
(define (qt-found-text found)
  (if qt-auto
      (string-append " " (number->string (qt-hundredths found)) " " (number->string (cadr found))
                     " " (number->string (caddr found)) " " (number->string (cadddr found)))
      ""))
)SCHEME";

// How the input was compressed, in the script's words (letters only).
std::string job_coding(const BatchJob& job) {
  if (job.format == ImageFormat::WEBP) return job.coding.webp_lossless ? "lossless" : "lossy";
  if (job.format != ImageFormat::TIFF) return "";
  switch (job.coding.tiff_compression()) {
    case TiffCompression::None:
      return "none";
    case TiffCompression::Lzw:
      return "lzw";
    case TiffCompression::PackBits:
      return "packbits";
    case TiffCompression::Jpeg:
      return "jpeg";
    default:
      return "deflate";  // lossless, and every GIMP writes it
  }
}

std::string quoted(const std::string& path) {
  if (!safe_for_script(path)) throw std::logic_error("unsafe path in batch script: " + path);
  return "\"" + path + "\"";
}

}  // namespace

std::string batch_script(const std::string& work_dir, const std::vector<BatchJob>& jobs,
                         const TemperatureVals& settings, int jpeg_quality, int gimp_major,
                         bool automatic) {
  std::ostringstream s;
  s.precision(17);
  if (gimp_major >= 3) s << "(script-fu-use-v3)\n";
  s << "(define qt-temperature " << settings.temperature << ")\n"
    << "(define qt-angle " << settings.angle << ")\n"
    << "(define qt-exposure " << settings.exposure << ")\n"
    << "(define qt-auto " << (automatic ? "#t" : "#f") << ")\n"
    << "(define qt-jpeg-quality " << jpeg_quality / 100.0 << ")\n"
    << "(define qt-parasite-name \"" << XCF_SETTINGS_PARASITE << "\")\n"
    << "(define qt-fixed-parasite-text \"" << parasite_text(settings) << "\")\n"
    << FOUND_SETTING << (gimp_major >= 3 ? PROCEDURES_3 : PROCEDURES_2) << "(qt-write "
    << quoted(work_dir + "/ready") << " \"ready\")\n";
  for (size_t i = 0; i < jobs.size(); ++i) {
    s << "(qt-job " << quoted(work_dir + "/status-" + std::to_string(i)) << " "
      << quoted(jobs[i].work_input) << " " << quoted(jobs[i].work_output) << " "
      << "\"" << format_extension(jobs[i].format, jobs[i].work_input) << "\" \""
      << job_coding(jobs[i]) << "\")\n";
  }
  return s.str();
}
