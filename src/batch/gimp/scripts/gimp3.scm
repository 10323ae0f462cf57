; SPDX-License-Identifier: GPL-3.0-or-later
; The batch job's calls in GIMP 3's words (Script-Fu in its version 3
; mode): results come as values, truth as #t and #f, and every export takes
; its parameters by name.

(define (qt-is-group item) (gimp-item-is-group item))
(define (qt-children item) (gimp-item-get-children item))
(define (qt-image-layers image) (gimp-image-get-layers image))
(define (qt-content-locked layer) (gimp-item-get-lock-content layer))
(define (qt-load path) (gimp-file-load RUN-NONINTERACTIVE path))
(define (qt-base-type image) (gimp-image-get-base-type image))
(define (qt-width image) (gimp-image-get-width image))
(define (qt-height image) (gimp-image-get-height image))

(define qt-plug-in-found (gimp-pdb-procedure-exists "quorvant-temperature"))
(define qt-auto-found (gimp-pdb-procedure-exists "quorvant-temperature-auto"))

(define (qt-auto-of image layer)
  (quorvant-temperature-auto #:run-mode RUN-NONINTERACTIVE #:image image
                             #:drawables (vector layer)))
(define (qt-adjust image layer temperature angle)
  (quorvant-temperature #:run-mode RUN-NONINTERACTIVE #:image image #:drawables (vector layer)
                        #:temperature temperature #:angle angle #:exposure qt-exposure))
(define (qt-layer-from-visible image)
  (let ((visible (gimp-layer-new-from-visible image image "qt-visible")))
    (gimp-image-insert-layer image visible 0 0)
    visible))

; Every format with its parameters stated. `coding` is how the input was
; compressed: "lossless" or "lossy" for WebP, the TIFF compression's name.
(define (qt-tiff-compression coding)
  (cond ((string=? coding "lzw") "lzw") ((string=? coding "packbits") "packbits")
        ((string=? coding "deflate") "adobe_deflate") ((string=? coding "jpeg") "jpeg")
        (else "none")))

(define (qt-save image format coding path)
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
        ((string=? format "xcf") (gimp-xcf-save RUN-NONINTERACTIVE image path))
        (else (gimp-file-save RUN-NONINTERACTIVE image path -1))))
