# Runs inside GIMP 3's Python (bench/gimp3_end_to_end.sh starts it): times, in
# one session and alternating, the plug-in, the copy-only probe and GIMP's
# own Color Balance on fresh copies of a photo, and prints medians and ratios.
import os
import statistics
import sys
import time

import gi

gi.require_version("Gimp", "3.0")
from gi.repository import Gimp, Gio  # noqa: E402

photo = os.environ["QUORVANT_BENCH_PHOTO"]
repeats = int(os.environ.get("QUORVANT_BENCH_REPEATS", "5"))
pdb = Gimp.get_pdb()
original = Gimp.file_load(Gimp.RunMode.NONINTERACTIVE, Gio.File.new_for_path(photo))


def image_variant(kind):
    image = original.duplicate()
    layer = image.get_layers()[0]
    if kind != "17.9 MP RGB":
        image.scale(6000, 4000)
    if kind.endswith("RGBA"):
        layer.add_alpha()
    image.undo_disable()
    image.undo_enable()
    return image


def call(name, **values):
    procedure = pdb.lookup_procedure(name)
    config = procedure.create_config()
    for key, value in values.items():
        if key == "drawables":
            config.set_core_object_array(key, value)
        else:
            config.set_property(key, value)
    result = procedure.run(config)
    if result.index(0) != Gimp.PDBStatusType.SUCCESS:
        raise RuntimeError(name + " failed")


def timed(base, action):
    image = base.duplicate()
    layer = image.get_layers()[0]
    start = time.perf_counter()
    action(image, layer)
    elapsed = time.perf_counter() - start
    image.delete()
    return elapsed * 1000.0


def plugin(t, a):
    return lambda image, layer: call(
        "quorvant-temperature", **{"run-mode": Gimp.RunMode.NONINTERACTIVE, "image": image,
                                   "drawables": [layer], "temperature": t, "angle": a,
                                   "exposure": 0})


def probe(image, layer):
    call("quorvant-copy-probe", **{"run-mode": Gimp.RunMode.NONINTERACTIVE, "image": image,
                                  "drawables": [layer]})


def color_balance(image, layer):
    call("gimp-drawable-color-balance", drawable=layer,
         **{"transfer-mode": Gimp.TransferMode.MIDTONES, "preserve-lum": True,
            "cyan-red": 30.0, "magenta-green": 0.0, "yellow-blue": -30.0})


settings = [(0.37, 30), (0.0, 30), (0.04, 30), (-0.58, 64)]
rows = []
for kind in ["17.9 MP RGB", "24 MP RGB", "24 MP RGBA"]:
    base = image_variant(kind)
    contenders = [("probe", probe), ("color balance", color_balance)]
    contenders += [("t=%g a=%d" % s, plugin(*s)) for s in settings]
    times = {name: [] for name, _ in contenders}
    timed(base, probe)  # warm GIMP's and the system's caches once
    for _ in range(repeats):
        for name, action in contenders:
            times[name].append(timed(base, action))
    medians = {name: statistics.median(values) for name, values in times.items()}
    for name, _ in contenders:
        rows.append((kind, name, medians[name], medians[name] / medians["probe"],
                     medians[name] / medians["color balance"]))
    base.delete()

print("| image | contender | median ms | / probe | / Color Balance |")
print("|---|---|---|---|---|")
for kind, name, ms, to_probe, to_balance in rows:
    print("| %s | %s | %.0f | %.2f | %.2f |" % (kind, name, ms, to_probe, to_balance))
sys.stdout.flush()
