; SPDX-License-Identifier: GPL-3.0-or-later
; The batch job's calls in GIMP 2.10's words: results come in lists, truth
; as 0 and 1, and every save takes its parameters in order.

(define (qt-is-group item) (= 1 (car (gimp-item-is-group item))))
(define (qt-children item) (cadr (gimp-item-get-children item)))
(define (qt-image-layers image) (cadr (gimp-image-get-layers image)))
(define (qt-content-locked layer) (= 1 (car (gimp-item-get-lock-content layer))))
(define (qt-load path) (car (gimp-file-load RUN-NONINTERACTIVE path path)))
(define (qt-base-type image) (car (gimp-image-base-type image)))
(define (qt-width image) (car (gimp-image-width image)))
(define (qt-height image) (car (gimp-image-height image)))

(define qt-plug-in-found
  (= 1 (car (gimp-procedural-db-proc-exists "quorvant-temperature"))))
(define qt-auto-found
  (= 1 (car (gimp-procedural-db-proc-exists "quorvant-temperature-auto"))))

(define (qt-auto-of image layer) (quorvant-temperature-auto RUN-NONINTERACTIVE image layer))
(define (qt-adjust image layer temperature angle)
  (quorvant-temperature RUN-NONINTERACTIVE image layer temperature angle qt-exposure))
(define (qt-layer-from-visible image)
  (let ((visible (car (gimp-layer-new-from-visible image image "qt-visible"))))
    (gimp-image-insert-layer image visible 0 0)
    visible))

; Asked for once per batch: each call costs about half a second.
(define qt-png-defaults #f)

; Every format with its parameters stated: a non-interactive save without
; them takes zeros (WebP at quality 0). `coding` is how the input was
; compressed: "lossless" or "lossy" for WebP, the TIFF compression's name.
(define (qt-tiff-compression coding)
  (cond ((string=? coding "lzw") 1) ((string=? coding "packbits") 2)
        ((string=? coding "deflate") 3) ((string=? coding "jpeg") 4) (else 0)))

(define (qt-save image format coding path)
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
          ((string=? format "xcf") (gimp-xcf-save 0 image drawable path path))
          (else (gimp-file-save RUN-NONINTERACTIVE image drawable path path)))))
