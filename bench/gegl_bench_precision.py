# SPDX-License-Identifier: GPL-3.0-or-later
# Run by bench/gegl_bench.sh inside one GIMP 3 session (python-fu-eval): the
# photo at 16-bit perceptual, 16-bit non-linear and 32-bit float linear, and
# at each the merge of quorvant:temperature, of the copy-only operation in
# R'G'B' u16 and in R'G'B' float (the formats that keep those precisions)
# and in the formats quorvant:temperature chooses, of GIMP's own Color
# Balance, and the plug-in's call (merging inside GIMP, and forced onto its
# transfer path), each on a fresh copy, timed around the call; rounds
# alternate the cases; the median of the runs.
import os
import statistics
import time

import gi
gi.require_version('Gimp', '3.0')
from gi.repository import Gimp, Gio

photo = os.environ['QUORVANT_BENCH_PHOTO']
runs = int(os.environ.get('QUORVANT_BENCH_RUNS', '7'))
report = os.environ['QUORVANT_BENCH_REPORT']
path_file = os.environ['QUORVANT_BENCH_PATH_FILE']

loaded = Gimp.file_load(Gimp.RunMode.NONINTERACTIVE, Gio.File.new_for_path(photo))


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


def plug_in(path):
    procedure = Gimp.get_pdb().lookup_procedure('quorvant-temperature')

    def apply(layer):
        with open(path_file, 'w') as f:
            f.write(path)
        config = procedure.create_config()
        config.set_property('run-mode', Gimp.RunMode.NONINTERACTIVE)
        config.set_property('image', layer.get_image())
        config.set_core_object_array('drawables', [layer])
        config.set_property('temperature', 0.37)
        config.set_property('angle', 30)
        result = procedure.run(config)
        if result.index(0) != Gimp.PDBStatusType.SUCCESS:
            raise RuntimeError('the plug-in failed')
    return apply


# The copy in the source's alpha, as the operation chooses it.
alpha = "A" if loaded.get_layers()[0].has_alpha() else ""
cases = [
    ('copy u16', with_filter('quorvant:passthrough', {'format': "R'G'B'%s u16" % alpha})),
    ('copy float', with_filter('quorvant:passthrough', {'format': "R'G'B'%s float" % alpha})),
    ('copy, our formats', with_filter('quorvant:passthrough', {})),
    ('Color Balance', color_balance),
    ('filter t=0.37', with_filter('quorvant:temperature', {'temperature': 0.37, 'angle': 30})),
    ('plug-in', plug_in('merge')),
    ('plug-in transfer', plug_in('transfer')),
]

with open(report, 'w') as out:
    out.write('%d x %d\n' % (loaded.get_width(), loaded.get_height()))
    for precision in [Gimp.Precision.U16_PERCEPTUAL, Gimp.Precision.U16_NON_LINEAR,
                      Gimp.Precision.FLOAT_LINEAR]:
        source = loaded.duplicate()
        source.convert_precision(precision)
        times = {name: [] for name, _ in cases}
        # Interleaved, so that a slow moment of the machine hits every case
        # alike; one warm-up round first.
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
        source.delete()
        for name, _ in cases:
            out.write('%s\t%s\t%.1f\t%s\n' % (precision.value_nick, name,
                                              statistics.median(times[name]),
                                              ' '.join('%.0f' % t for t in times[name])))
