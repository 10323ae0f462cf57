; SPDX-License-Identifier: GPL-3.0-or-later
; The batch job GIMP runs for each file, for GIMP 2.10 and GIMP 3 alike:
; what differs between them (how a call is made and what it returns) is in
; gimp2.scm and gimp3.scm, loaded before this, as procedures named qt-...
; The command defines qt-temperature, qt-angle, qt-exposure, qt-auto,
; qt-jpeg-quality and the parasites' names and texts (that of the light ""
; but for --light) first, and calls qt-job
; for each file after.

(define (qt-write path text)
  (let ((port (open-output-file path))) (display text port) (newline port) (close-output-port port)))

; Every layer that holds pixels, inside groups too, in stacking order.
(define (qt-leaves items)
  (let loop ((i 0) (found '()))
    (if (< i (vector-length items))
        (let ((item (vector-ref items i)))
          (loop (+ i 1)
                (if (qt-is-group item)
                    (append (reverse (qt-leaves (qt-children item))) found)
                    (cons item found))))
        (reverse found))))
(define (qt-layers image) (qt-leaves (qt-image-layers image)))

; A layer whose pixels are locked is refused as GIMP's own filters refuse it.
(define (qt-any-locked layers)
  (cond ((null? layers) #f) ((qt-content-locked (car layers)) #t) (else (qt-any-locked (cdr layers)))))

; `found` is what quorvant-temperature-auto returns, (temperature angle
; remaining-u remaining-v), or the fixed setting in the same shape.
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

; --auto: one setting per file. A single layer is estimated as it is, the
; colour under transparent pixels too, as the libvips path reads the file;
; several as GIMP shows them together, from a layer made of the visible
; image for the purpose and removed again.
(define (qt-estimate image layers)
  (if (= (length layers) 1)
      (qt-auto-of image (car layers))
      (let ((visible (qt-layer-from-visible image)))
        (let ((found (qt-auto-of image visible)))
          (gimp-image-remove-layer image visible)
          found))))

; An XCF keeps the record as parasites, for a later run to know its own
; result by.
(define (qt-attach-record image parasite-text input-text)
  (gimp-image-attach-parasite image (list qt-parasite-name 1 parasite-text))
  (if (not (string=? qt-light-parasite-text ""))
      (gimp-image-attach-parasite image (list qt-light-parasite-name 1 qt-light-parasite-text)))
  (if (not (string=? input-text ""))
      (gimp-image-attach-parasite image (list qt-input-parasite-name 1 input-text))))

; The words of the last failed call: Script-Fu hands a failed call's
; message to *error-hook*, whose throw then goes to the catch in qt-job. A
; quorvant-temperature-auto that declines a cast fails with the reason.
(define qt-error-words "")
(define (qt-remember-error . words)
  (set! qt-error-words (if (and (pair? words) (string? (car words))) (car words) ""))
  (apply throw words))
(set! *error-hook* qt-remember-error)

; On one line, as the status is read.
(define (qt-one-line text)
  (list->string (map (lambda (c) (if (char=? c #\newline) #\space c)) (string->list text))))

; What a failed stage adds to its status: for "auto", GIMP's words.
(define (qt-failure-text stage)
  (if (string=? stage "auto")
      (string-append "fail auto " (qt-one-line qt-error-words))
      (string-append "fail " stage)))

; Script-Fu's catch takes what throw and failed calls raise, not error.
(define (qt-job status in out format coding input-text)
  (let ((stage "missing"))
    (catch (qt-write status (qt-failure-text stage))
      (if (not qt-plug-in-found) (throw "missing"))
      (if (and qt-auto (not qt-auto-found)) (throw "auto-missing"))
      (set! stage "open")
      (let* ((image (qt-load in))
             (base (qt-base-type image))
             (type (cond ((= base RGB) "rgb") ((= base GRAY) "gray") (else "indexed"))))
        (set! stage "convert")
        (if (not (= base RGB)) (gimp-image-convert-rgb image))
        (let ((layers (qt-layers image)))
          (set! stage "locked")
          (if (qt-any-locked layers) (throw "locked"))
          (set! stage "auto")
          (let ((found (if qt-auto (qt-estimate image layers) qt-fixed)))
            (set! stage "adjust")
            (for-each (lambda (layer) (qt-adjust image layer (car found) (cadr found))) layers)
            (set! stage "save")
            (if (string=? format "xcf") (qt-attach-record image (qt-parasite-text found) input-text))
            (qt-save image format coding out)
            (qt-write status (string-append "ok " (number->string (qt-width image))
                                            " " (number->string (qt-height image))
                                            " " type (qt-found-text found)))))
        (gimp-image-delete image)))))
