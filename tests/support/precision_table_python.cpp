// SPDX-License-Identifier: GPL-3.0-or-later
// The precision table's Python half: what runs inside GIMP.
#include <sstream>

#include "precision_table.h"

// Builds the table's cases inside GIMP and stores their pixels as raw files; the C++ below only
// writes the call that starts it. For each precision and way it makes three runs, each on a fresh
// image: the ramp with the given settings, the ramp at temperature 0 and exposure 0, and the photo
// converted to the precision and back. The ramp goes in as R'G'B' doubles and comes out as doubles
// in the model picked from the precision's nick. The list of precisions is written last, once
// every case has its files.
const char PRECISION_TABLE_PYTHON[] = R"PYTHON(
def qt_precision_table(out, ways, photo, width, height, t, a, e):
    import os
    import struct
    from gi.repository import Gimp, Gegl
    os.makedirs(out, exist_ok=True)
    n = 4096
    values = []
    for row in range(3):
        for i in range(n):
            v = i / (n - 1)
            if row == 0:
                values += [v, v, v]
            elif row == 1:
                values += [4 * v, 4 * v, 4 * v]
            else:
                values += [v, (7 * v) % 1.0, 1 - v]
    ramp = struct.pack('=%dd' % len(values), *values)
    def fresh(precision, data, w, h, fmt):
        image = Gimp.Image.new_with_precision(w, h, Gimp.ImageBaseType.RGB, precision)
        layer = Gimp.Layer.new(image, 'table', w, h, Gimp.ImageType.RGB_IMAGE, 100, Gimp.LayerMode.NORMAL)
        image.insert_layer(layer, None, 0)
        buffer = layer.get_buffer()
        buffer.set(Gegl.Rectangle.new(0, 0, w, h), fmt, data)
        buffer.flush()
        return image, layer
    def keep(name, layer, fmt):
        rect = Gegl.Rectangle.new(0, 0, layer.get_width(), layer.get_height())
        with open(out + '/' + name, 'wb') as f:
            f.write(layer.get_buffer().get(rect, 1.0, fmt, Gegl.AbyssPolicy.NONE))
    nicks = []
    for _, precision in sorted(Gimp.Precision.__enum_values__.items()):
        nick = precision.value_nick
        nicks.append(nick)
        model = "R'G'B'" if 'non-linear' in nick else 'R~G~B~' if 'perceptual' in nick else 'RGB'
        own = model + ' double'
        for way, run in ways:
            key = out + '/' + way + '-' + nick
            image, layer = fresh(precision, ramp, n, 3, "R'G'B' double")
            keep(way + '-' + nick + '-in', layer, "R'G'B' double")
            keep(way + '-' + nick + '-in-own', layer, own)
            statuses = [run(image, layer, t, a, e)]
            keep(way + '-' + nick + '-out', layer, own)
            image.delete()
            image, layer = fresh(precision, ramp, n, 3, "R'G'B' double")
            statuses.append(run(image, layer, 0.0, a, 0))
            keep(way + '-' + nick + '-identity', layer, own)
            image.delete()
            image, layer = fresh(Gimp.Precision.U8_NON_LINEAR, photo, width, height, "R'G'B' u8")
            image.convert_precision(precision)
            statuses.append(run(image, layer, t, a, e))
            image.convert_precision(Gimp.Precision.U8_NON_LINEAR)
            keep(way + '-' + nick + '-photo', layer, "R'G'B' u8")
            image.delete()
            with open(key + '-status', 'w') as f:
                f.write(' '.join(statuses))
    with open(out + '/precisions', 'w') as f:
        f.write(' '.join(nicks))
)PYTHON";

namespace {

// Decimal numbers need no escaping, whatever the byte: 0 and 255 give bytes([0,255]), and an empty
// vector gives bytes([]), which Python takes as no bytes.
std::string python_bytes_of(const std::vector<unsigned char>& bytes) {
  std::string text = "bytes([";
  for (size_t i = 0; i < bytes.size(); ++i) text += (i ? "," : "") + std::to_string(bytes[i]);
  return text + "])";
}

}  // namespace

// The arguments follow the parameter order of qt_precision_table. out_dir goes between single
// quotes as it stands, so it must hold no quote or backslash.
std::string precision_table_call(const std::string& out_dir, const std::string& ways,
                                 const Fixture& photo, const TemperatureVals& s) {
  std::ostringstream call;
  // Seventeen significant digits bring any double back unchanged, where the default of six could
  // round it: 0.04 is written as 0.040000000000000001, which Python reads as 0.04 again.
  call.precision(17);
  call << "qt_precision_table('" << out_dir << "', " << ways << ", " << python_bytes_of(photo.bytes)
       << ", " << photo.width << ", " << photo.height << ", " << s.temperature << ", " << s.angle
       << ", " << s.exposure << ")\n";
  return call.str();
}
