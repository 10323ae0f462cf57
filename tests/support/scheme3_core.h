// SPDX-License-Identifier: GPL-3.0-or-later
// The Script-Fu (v3) every GIMP 3 test script starts with: (emit key item
// ...) writes a line of results to qt-out, and (try thunk) is ("ok" value)
// or ("error" message) with Script-Fu's message of a failed call.
#pragma once

inline constexpr char SCHEME3_CORE[] = R"SCHEME(
(define (emit key . items)
  (display key qt-out)
  (for-each (lambda (x) (display " " qt-out) (display x qt-out)) items)
  (newline qt-out))

; Script-Fu hands a failed call's message to *error-hook* and nowhere else:
; keep it for (try ...).
(define qt-last-error "")
(define *error-hook*
  (lambda message
    (set! qt-last-error
          (if (and (pair? message) (string? (car message))) (car message) "unknown error"))
    (apply throw message)))

(define (try thunk)
  (set! qt-last-error "")
  (catch (list "error" qt-last-error) (list "ok" (thunk))))
)SCHEME";
