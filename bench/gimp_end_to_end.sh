#!/bin/sh
# Inside one real GIMP session, on a 24-megapixel photo (GIMP's splash image
# scaled to 6000 x 4000): the plug-in's non-interactive render against GIMP's
# built-in Color Balance and Invert on the same drawable, three rounds each,
# as medians and ratios. Then the plug-in process's peak memory, through
# GIMP's plug-in debug wrapper and /usr/bin/time -v, on that photo and on a
# 1 x 1 image (its idle size).
set -eu
work=$1
profile="$work/profile"
results="$work/end_to_end.txt"
photo=/usr/share/gimp/2.0/images/gimp-splash.png

GIMP2_DIRECTORY="$profile" gimp-console-2.10 -i -d -f -n -b "
(let* ((out (open-output-file \"$results\"))
       (image (car (file-png-load RUN-NONINTERACTIVE \"$photo\" \"x\")))
       (now (lambda () (let ((t (gettimeofday))) (+ (car t) (/ (cadr t) 1000000.0)))))
       (timed (lambda (name thunk)
                (let ((start (now))) (thunk) (display name out) (display \" \" out)
                  (display (- (now) start) out) (newline out)))))
  (gimp-image-undo-disable image)
  (gimp-image-flatten image)
  (gimp-image-scale image 6000 4000)
  (let ((layer (car (gimp-image-get-active-drawable image))))
    (let loop ((round 0))
      (if (< round 3)
          (begin
            (timed \"plugin-t0.3\" (lambda () (quorvant-temperature RUN-NONINTERACTIVE image layer 0.3 30 0)))
            (timed \"plugin-t0\" (lambda () (quorvant-temperature RUN-NONINTERACTIVE image layer 0.0 30 0)))
            (timed \"color-balance\" (lambda () (gimp-drawable-color-balance layer TRANSFER-MIDTONES TRUE 30 0 -30)))
            (timed \"invert\" (lambda () (gimp-drawable-invert layer FALSE)))
            (loop (+ round 1))))))
  (close-output-port out))" -b '(gimp-quit 0)' >"$work/end_to_end.log" 2>&1

median() { grep "^$1 " "$results" | awk '{print $2}' | sort -n | sed -n 2p; }
plugin=$(median plugin-t0.3)
plugin_t0=$(median plugin-t0)
balance=$(median color-balance)
invert=$(median invert)
echo "24-megapixel RGB photo, median of 3 rounds (seconds):"
echo "  quorvant-temperature t=0.3: $plugin"
echo "  quorvant-temperature t=0 (knife edge): $plugin_t0"
echo "  gimp-drawable-color-balance: $balance"
echo "  gimp-drawable-invert: $invert"
awk -v p="$plugin" -v z="$plugin_t0" -v b="$balance" -v i="$invert" 'BEGIN {
  printf "  plug-in / color balance: %.2f (t=0: %.2f); plug-in / invert: %.2f (t=0: %.2f)\n", p / b, z / b, p / i, z / i }'

# Peak memory of the plug-in process alone.
peak() {  # $1: image width, $2: height
  GIMP_PLUGIN_DEBUG_WRAP=quorvant-temperature GIMP_PLUGIN_DEBUG_WRAPPER="/usr/bin/time -v" \
  GIMP2_DIRECTORY="$profile" gimp-console-2.10 -i -d -f -n -b "
  (let* ((image (car (gimp-image-new $1 $2 RGB)))
         (layer (car (gimp-layer-new image $1 $2 RGB-IMAGE \"l\" 100 LAYER-MODE-NORMAL))))
    (gimp-image-insert-layer image layer 0 0)
    (quorvant-temperature RUN-NONINTERACTIVE image layer 0.3 30 0))" -b '(gimp-quit 0)' 2>&1 |
    sed -n 's/.*Maximum resident set size (kbytes): //p' | tail -1
}
idle=$(peak 1 1)
big=$(peak 6000 4000)
echo "plug-in peak resident memory: $big kB on 6000 x 4000 RGB (a 72,000 kB layer), $idle kB on 1 x 1;"
echo "  $((big - idle)) kB above idle"
