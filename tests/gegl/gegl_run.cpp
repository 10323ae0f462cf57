// SPDX-License-Identifier: GPL-3.0-or-later
#include "gegl_run.h"

#include <cstdio>

#include "private_home.h"

// Runs GEGL graphs inside the test process and moves pixels between byte vectors and GeglBuffers.
// The start-up work happens on the first call only, and later calls return that first result,
// failure included. The other functions rely on GEGL being initialised, so a caller starts here.
// The three that handle pixels build a small graph, process its last node, which pulls data
// through the nodes before it, and then release what they created.
bool gegl_start() {
  static const bool started = [] {
    // GEGL loads the user's GEGL folder too, before the build's module: a
    // copy installed there would be the one tested. The fuzz target has a
    // main of its own, so the home is made private here as well.
    use_private_home();
    gegl_init(nullptr, nullptr);
    gegl_load_module_directory(QUORVANT_GEGL_MODULE_DIR);
    return gegl_has_operation("quorvant:temperature") != FALSE;
  }();
  return started;
}

// The setting belongs to the process-wide GEGL configuration, so it stays in force for later
// graphs until it is set again.
void set_gegl_threads(int threads) { g_object_set(gegl_config(), "threads", threads, nullptr); }

// `pixels` must hold width * height * bytes-per-pixel bytes in tightly packed rows; the size is
// not checked here.
std::vector<uint8_t> run_temperature(const std::vector<uint8_t>& pixels, const Babl* format,
                                     int width, int height, const GeglRectangle& roi,
                                     const OpSettings& settings) {
  const int bpp = babl_format_get_bytes_per_pixel(format);
  const GeglRectangle extent{0, 0, width, height};
  GeglBuffer* input = gegl_buffer_new(&extent, format);
  gegl_buffer_set(input, &extent, 0, format, pixels.data(), GEGL_AUTO_ROWSTRIDE);
  GeglBuffer* output = gegl_buffer_new(&roi, format);

  GeglNode* graph = gegl_node_new();
  GeglNode* source =
      gegl_node_new_child(graph, "operation", "gegl:buffer-source", "buffer", input, nullptr);
  GeglNode* op = gegl_node_new_child(graph, "operation", "quorvant:temperature", "temperature",
                                     settings.temperature, "angle", settings.angle, "exposure",
                                     settings.exposure, nullptr);
  GeglNode* sink =
      gegl_node_new_child(graph, "operation", "gegl:write-buffer", "buffer", output, nullptr);
  gegl_node_link_many(source, op, sink, nullptr);
  gegl_node_process(sink);

  // Widening before multiplying keeps a large area from overflowing int. A 100 x 50 roi at 4 bytes
  // per pixel gives 20000 bytes.
  std::vector<uint8_t> result(static_cast<size_t>(roi.width) * static_cast<size_t>(roi.height) *
                              static_cast<size_t>(bpp));
  if (!result.empty())
    gegl_buffer_get(output, &roi, 1.0, format, result.data(), GEGL_AUTO_ROWSTRIDE, GEGL_ABYSS_NONE);
  g_object_unref(graph);
  g_object_unref(output);
  g_object_unref(input);
  return result;
}

// `width` and `height` are written only when the graph delivers a buffer, so callers set them
// beforehand.
std::vector<uint8_t> load_image(const std::string& path, const Babl* format, int* width,
                                int* height) {
  GeglNode* graph = gegl_node_new();
  GeglNode* load =
      gegl_node_new_child(graph, "operation", "gegl:load", "path", path.c_str(), nullptr);
  // The sink stores a new buffer through this pointer while the graph is processed; the reference
  // is ours to release.
  GeglBuffer* buffer = nullptr;
  GeglNode* sink =
      gegl_node_new_child(graph, "operation", "gegl:buffer-sink", "buffer", &buffer, nullptr);
  gegl_node_link(load, sink);
  gegl_node_process(sink);
  std::vector<uint8_t> bytes;
  if (buffer) {
    // The rectangle belongs to the buffer, so it is read before the unref below.
    const GeglRectangle* extent = gegl_buffer_get_extent(buffer);
    *width = extent->width;
    *height = extent->height;
    bytes.resize(static_cast<size_t>(extent->width) * static_cast<size_t>(extent->height) *
                 static_cast<size_t>(babl_format_get_bytes_per_pixel(format)));
    if (!bytes.empty())
      gegl_buffer_get(buffer, extent, 1.0, format, bytes.data(), GEGL_AUTO_ROWSTRIDE,
                      GEGL_ABYSS_NONE);
    g_object_unref(buffer);
  }
  g_object_unref(graph);
  return bytes;
}

void save_png(const std::vector<uint8_t>& bytes, const Babl* format, int width, int height,
              const std::string& path) {
  const GeglRectangle extent{0, 0, width, height};
  GeglBuffer* buffer = gegl_buffer_new(&extent, format);
  gegl_buffer_set(buffer, &extent, 0, format, bytes.data(), GEGL_AUTO_ROWSTRIDE);
  GeglNode* graph = gegl_node_new();
  GeglNode* source =
      gegl_node_new_child(graph, "operation", "gegl:buffer-source", "buffer", buffer, nullptr);
  // Compression 1 trades file size for speed; PNG stays lossless at any level.
  GeglNode* save = gegl_node_new_child(graph, "operation", "gegl:png-save", "path", path.c_str(),
                                       "bitdepth", 8, "compression", 1, nullptr);
  gegl_node_link(source, save);
  gegl_node_process(save);
  g_object_unref(graph);
  g_object_unref(buffer);
}
