# SPDX-License-Identifier: GPL-3.0-or-later
# Run by bench/gegl_bench.sh inside one GIMP 3 session (python-fu-eval): the
# merge of quorvant:temperature at the benchmark settings, of a pass-through
# operation in the same formats, and of GIMP's own Color Balance, each on a
# fresh copy of the photo, timed around the call; the median of the runs.
import os
import statistics
import time

import gi
gi.require_version('Gimp', '3.0')
from gi.repository import Gimp, Gio

photo = os.environ['QUORVANT_BENCH_PHOTO']
runs = int(os.environ.get('QUORVANT_BENCH_RUNS', '7'))
report = os.environ['QUORVANT_BENCH_REPORT']

source = Gimp.file_load(Gimp.RunMode.NONINTERACTIVE, Gio.File.new_for_path(photo))


def with_filter(operation, properties):
    def apply(layer):
        f = Gimp.DrawableFilter.new(layer, operation, '')
        config = f.get_config()
        for name, value in properties.items():
            config.set_property(name, value)
        f.update()
        layer.merge_filter(f)
    return apply


def color_balance(layer):
    layer.color_balance(Gimp.TransferMode.MIDTONES, True, 30.0, 0.0, -30.0)


cases = [
    ('pass-through', with_filter('quorvant:passthrough', {})),
    ('Color Balance', color_balance),
    ('t=0.37 a=30', with_filter('quorvant:temperature', {'temperature': 0.37, 'angle': 30})),
    ('t=0.04 a=30', with_filter('quorvant:temperature', {'temperature': 0.04, 'angle': 30})),
    ('t=0 a=30', with_filter('quorvant:temperature', {'temperature': 0.0, 'angle': 30})),
]

times = {name: [] for name, _ in cases}
# Interleaved, so that a slow moment of the machine hits every case alike;
# one warm-up round first.
for round_ in range(runs + 1):
    for name, apply in cases:
        image = source.duplicate()
        layer = image.get_layers()[0]
        start = time.perf_counter()
        apply(layer)
        elapsed = time.perf_counter() - start
        image.delete()
        if round_ > 0:
            times[name].append(elapsed * 1000.0)

with open(report, 'w') as out:
    out.write('%d x %d\n' % (source.get_width(), source.get_height()))
    for name, _ in cases:
        out.write('%s\t%.1f\t%s\n' % (name, statistics.median(times[name]),
                                      ' '.join('%.0f' % t for t in times[name])))
