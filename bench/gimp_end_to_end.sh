#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Inside one real GIMP 2.10 session per processor set: the plug-in's
# non-interactive render against the copy-only probe plug-in (the floor: the
# same band transfer with no arithmetic) and GIMP's multi-threaded Color
# Balance, on a real photo at 17.9 MP RGB (Elephants, 5640 x 3172), 24 MP RGB
# and 24 MP RGBA (6000 x 4000). Contenders alternate within each round, each
# on a fresh copy of the layer, each round
# starting one contender later; medians of ROUNDS (default 5). The probe also
# times the other transfers and the old tile-cache formula, which is how the
# transfer and the cache size were chosen. Then the plug-in's peak memory.
#   bench/gimp_end_to_end.sh WORK_DIR BUILD_DIR [gimp3]   (PLUGIN=path: another plug-in build)
# Runs once with every processor and once under taskset -c 0,1. With gimp3
# (inside a Debian root: bench/run.sh gimp3 starts it there) through GIMP
# 3's Python console on 17.9 MP and 1 MP: the plug-in merging inside GIMP,
# the same forced onto the transfer path, the probe returning at once (the
# fixed cost of any plug-in call), GIMP merging a pass-through operation of
# the same formats, and Color Balance.
set -eu
work=$1
build=$2
host=${3:-gimp2}
rounds=${ROUNDS:-5}
# ONLY="probe t=0,a=30 ...": time just these contenders (quick looks).
only=""
for name in ${ONLY:-}; do only="$only \"$name\""; done
photo=${PHOTO:-/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg}
profile="$work/profile"
mkdir -p "$profile/plug-ins/quorvant-temperature" "$profile/plug-ins/quorvant-copy-probe" \
  "$profile/gradients" "$profile/brushes" "$profile/patterns" "$profile/palettes"
# The build's own plug-in and probe for this GIMP (a build folder may hold a
# build for the other one below it).
find_built() {  # $1: file name, $2: path pattern of the GIMP 3 build's copy
  if [ "$host" = gimp3 ]; then
    find "$build" -path "$2" -type f -perm -u+x | head -1
  else
    find "$build" -name "$1" -type f -perm -u+x ! -path '*/profile/*' ! -path '*/patched*' \
      ! -path "$build/root/*" ! -path '*/src/gimp3/*' ! -path '*/probe3/*' | head -1
  fi
}
plugin=${PLUGIN:-$(find_built quorvant-temperature '*/src/gimp3/quorvant-temperature')}
probe=$(find_built quorvant-copy-probe '*/probe3/quorvant-copy-probe')
[ -n "$plugin" ] && [ -n "$probe" ] || { echo "build $build has no plug-in or probe" >&2; exit 1; }
if [ "$host" = gimp3 ]; then
  # GIMP 3 starts the plug-in through a script that puts it on the transfer
  # path while $profile/path says so; GIMP's GEGL loads the operation and
  # the pass-through from the work folder's own data folder.
  mkdir -p "$profile/bin" "$work/data/gegl-0.4/plug-ins"
  cp "$plugin" "$profile/bin/quorvant-temperature"
  cat >"$profile/plug-ins/quorvant-temperature/quorvant-temperature" <<WRAPPER
#!/bin/bash
if [ "\$(cat '$profile/path' 2>/dev/null)" = transfer ]; then export QUORVANT_TEMPERATURE_TRANSFER=1; fi
exec -a "\$0" '$profile/bin/quorvant-temperature' "\$@"
WRAPPER
  chmod +x "$profile/plug-ins/quorvant-temperature/quorvant-temperature"
  for module in quorvant-temperature quorvant-passthrough; do
    cp "$(find "$build" -name "$module.so" | head -1)" "$work/data/gegl-0.4/plug-ins/"
  done
else
  cp "$plugin" "$profile/plug-ins/quorvant-temperature/"
fi
cp "$probe" "$profile/plug-ins/quorvant-copy-probe/"

session() {  # $1: results file; the rest: a command prefix (taskset ...)
  results=$1
  shift
  GIMP2_DIRECTORY="$profile" "$@" gimp-console-2.10 -i -d -f -n -b "
(let* ((out (open-output-file \"$results\"))
       (now (lambda () (let ((t (gettimeofday))) (+ (car t) (/ (cadr t) 1000000.0)))))
       (photo (car (file-jpeg-load RUN-NONINTERACTIVE \"$photo\" \"x\")))
       (big (car (gimp-image-duplicate photo)))
       (formula (lambda (image)  ; the old cache formula: two tile rows or columns, plus two
                  (+ 2 (* 2 (max (quotient (car (gimp-image-width image)) 64)
                                 (quotient (car (gimp-image-height image)) 64))))))
       (plugin (lambda (t a) (lambda (i l) (quorvant-temperature RUN-NONINTERACTIVE i l t a 0))))
       (probe (lambda (transfer cache) (lambda (i l)
                (quorvant-copy-probe RUN-NONINTERACTIVE i l transfer
                                     (if (eq? cache 'formula) (formula i) cache)))))
       (contenders
         (list (list \"probe\" (probe 0 -1))
               (list \"t=0.37,a=30\" (plugin 0.37 30))
               (list \"probe-iterator\" (probe 1 0))
               (list \"t=0,a=30\" (plugin 0.0 30))
               (list \"probe-rect\" (probe 2 0))
               (list \"probe-progress\" (probe 3 -1))
               (list \"probe-interleaved\" (probe 4 -1))
               (list \"t=0.04,a=30\" (plugin 0.04 30))
               (list \"probe-iterator-formula\" (probe 1 'formula))
               (list \"t=-0.58,a=64\" (plugin -0.58 64))
               (list \"probe-rect-formula\" (probe 2 'formula))
               (list \"color-balance\"
                     (lambda (i l) (gimp-drawable-color-balance l TRANSFER-MIDTONES TRUE 30 0 -30)))))
       (only (list $only))
       (wanted (let keep ((left contenders))
                 (cond ((null? left) '())
                       ((or (null? only) (member (caar left) only)) (cons (car left) (keep (cdr left))))
                       (else (keep (cdr left))))))
       ; Each round starts one contender later, so none always follows the same one.
       (rotate (lambda (items k)
                 (let spin ((items items) (k k))
                   (if (or (= k 0) (null? items)) items
                       (spin (append (cdr items) (list (car items))) (- k 1))))))
       (time-one (lambda (label image base contender)
                   (let ((layer (car (gimp-layer-copy base FALSE))))
                     (gimp-image-insert-layer image layer 0 0)
                     (let ((start (now)))
                       ((cadr contender) image layer)
                       (let ((elapsed (- (now) start)))
                         (display label out) (display \" \" out) (display (car contender) out)
                         (display \" \" out) (display elapsed out) (newline out)))
                     (gimp-image-remove-layer image layer))))
       (bench (lambda (label image)
                (let ((base (car (gimp-image-get-active-layer image))))
                  (let loop ((round 0))
                    (if (< round $rounds)
                        (begin (for-each (lambda (c) (time-one label image base c))
                                         (rotate wanted (modulo round (max 1 (length wanted)))))
                               (loop (+ round 1)))))))))
  (gimp-image-undo-disable photo)
  (gimp-image-undo-disable big)
  (gimp-image-scale big 6000 4000)
  (bench \"17.9MP-RGB\" photo)
  (bench \"24MP-RGB\" big)
  (gimp-layer-add-alpha (car (gimp-image-get-active-layer big)))
  (bench \"24MP-RGBA\" big)
  (close-output-port out))" -b '(gimp-quit 0)' >"$results.log" 2>&1
}

# The same rounds in GIMP 3, through its Python console.
session3() {  # $1: results file; the rest: a command prefix (taskset ...)
  results=$1
  shift
  cat >"$results.py" <<PYTHON
import time
from gi.repository import Gimp, Gio
rounds = $rounds
only = "${ONLY:-}".split()
out = open("$results", "w")
def run(name, **properties):
    procedure = Gimp.get_pdb().lookup_procedure(name)
    config = procedure.create_config()
    for key, value in properties.items():
        key = key.replace('_', '-')
        if key == 'drawables':
            config.set_core_object_array(key, value)
        else:
            config.set_property(key, value)
    result = procedure.run(config)
    if result.index(0) != Gimp.PDBStatusType.SUCCESS:
        raise RuntimeError(name + " failed")
def plugin(t, a):
    return lambda image, layer: run('quorvant-temperature', run_mode=Gimp.RunMode.NONINTERACTIVE,
                                    image=image, drawables=[layer], temperature=t, angle=a, exposure=0)
def probe(rows):
    return lambda image, layer: run('quorvant-copy-probe', run_mode=Gimp.RunMode.NONINTERACTIVE,
                                    image=image, drawables=[layer], band_rows=rows)
def transfer(t, a):  # the plug-in forced onto the transfer path
    call = plugin(t, a)
    def run_transferred(image, layer):
        with open("$profile/path", "w") as f:
            f.write("transfer")
        try:
            call(image, layer)
        finally:
            with open("$profile/path", "w") as f:
                f.write("merge")
    return run_transferred
def passthrough(image, layer):  # GIMP merging an operation that only copies
    layer.merge_filter(Gimp.DrawableFilter.new(layer, "quorvant:passthrough", ""))
contenders = [("probe", probe(0)), ("t=0.37,a=30", plugin(0.37, 30)),
              ("transfer-t=0.37,a=30", transfer(0.37, 30)), ("returns-at-once", probe(-1)),
              ("t=0.04,a=30", plugin(0.04, 30)), ("transfer-t=0.04,a=30", transfer(0.04, 30)),
              ("passthrough-merge", passthrough),
              ("color-balance",
               lambda image, layer: layer.color_balance(Gimp.TransferMode.MIDTONES, True, 30, 0, -30))]
contenders = [c for c in contenders if not only or c[0] in only]
def bench(label, image):
    base = image.get_layers()[0]
    for r in range(rounds):
        k = r % len(contenders)
        for name, call in contenders[k:] + contenders[:k]:
            layer = base.copy()
            image.insert_layer(layer, None, 0)
            start = time.perf_counter()
            call(image, layer)
            out.write("%s %s %.6f\n" % (label, name, time.perf_counter() - start))
            image.remove_layer(layer)
photo = Gimp.file_load(Gimp.RunMode.NONINTERACTIVE, Gio.File.new_for_path("$photo"))
photo.undo_disable()
big = photo.duplicate()
big.undo_disable()
big.scale(6000, 4000)
small = photo.duplicate()
small.undo_disable()
small.scale(1333, 750)
bench("17.9MP-RGB", photo)
bench("1MP-RGB", small)
out.close()
PYTHON
  GIMP3_DIRECTORY="$profile" XDG_DATA_HOME="$work/data" "$@" gimp-console-3 -i -n -f -c --quit \
    --batch-interpreter=python-fu-eval -b "exec(open('$results.py').read())" \
    >"$results.log" 2>&1
}

table() {  # $1: results file
  awk '
    { key = $1 SUBSEP $2; n[key]++; v[key, n[key]] = $3 * 1000
      if (!($1 in seen_image)) { seen_image[$1] = 1; images[++ni] = $1 }
      if (!($2 in seen_name)) { seen_name[$2] = 1; names[++nn] = $2 } }
    function median(key,   i, j, t, m, a) {
      m = n[key]; if (!m) return 0; for (i = 1; i <= m; i++) a[i] = v[key, i]
      for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2 }
    END {
      printf "%-24s", "median ms (x probe, x color balance)"; printf "\n%-24s", "contender"
      for (i = 1; i <= ni; i++) printf " %28s", images[i]; printf "\n"
      for (k = 1; k <= nn; k++) {
        printf "%-24s", names[k]
        for (i = 1; i <= ni; i++) {
          m = median(images[i] SUBSEP names[k]); p = median(images[i] SUBSEP "probe")
          b = median(images[i] SUBSEP "color-balance")
          printf " %8.0f (%5.2fx, %5.2fx)   ", m, p ? m / p : 0, b ? m / b : 0 }
        printf "\n" }
      printf "rounds per cell: %d\n", n[images[1] SUBSEP "probe"] }' "$1"
}

cores=$(nproc)
name="GIMP 2.10"
run_session=session
if [ "$host" = gimp3 ]; then
  name="GIMP 3"
  run_session=session3
fi
echo "$name, all $cores processors (QUORVANT_THREADS=${QUORVANT_THREADS:-default}):"
$run_session "$work/end_to_end_${host}_all.txt" env
table "$work/end_to_end_${host}_all.txt"
# TWO=0 skips the two-processor run (quick looks); TWO=2,3 picks other
# processors than 0 and 1 when those are busy.
two=${TWO:-0,1}
if [ "$two" = 0 ]; then
  :
elif [ "$cores" -le 2 ]; then
  echo "This machine has $cores processors: the taskset -c $two run is the same as the one above."
else
  echo "$name under taskset -c $two:"
  $run_session "$work/end_to_end_${host}_two.txt" taskset -c "$two"
  table "$work/end_to_end_${host}_two.txt"
fi
[ "$host" = gimp3 ] && exit 0

# Peak memory of the plug-in process alone: it holds three bands, not the layer.
peak() {  # $1: image width, $2: height
  GIMP_PLUGIN_DEBUG_WRAP=quorvant-temperature GIMP_PLUGIN_DEBUG_WRAPPER="/usr/bin/time -v" \
  GIMP2_DIRECTORY="$profile" gimp-console-2.10 -i -d -f -n -b "
  (let* ((image (car (gimp-image-new $1 $2 RGB)))
         (layer (car (gimp-layer-new image $1 $2 RGB-IMAGE \"l\" 100 LAYER-MODE-NORMAL))))
    (gimp-image-insert-layer image layer 0 0)
    (quorvant-temperature RUN-NONINTERACTIVE image layer 0.3 30 0))" -b '(gimp-quit 0)' 2>&1 |
    sed -n 's/.*Maximum resident set size (kbytes): //p' | tail -1
}
if [ -x /usr/bin/time ] && [ -z "${ONLY:-}" ]; then
  idle=$(peak 1 1)
  big=$(peak 6000 4000)
  echo "plug-in peak resident memory: $big kB on 6000 x 4000 RGB (a 72,000 kB layer), $idle kB on 1 x 1;"
  echo "  $((big - idle)) kB above idle"
fi
