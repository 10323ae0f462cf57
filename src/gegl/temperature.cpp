// SPDX-License-Identifier: GPL-3.0-or-later
// quorvant:temperature, the adjustment as a GEGL point filter: a
// non-destructive filter in GIMP 3, an entry of the GEGL tool in GIMP 2.10,
// and an operation of the gegl command. The properties come from
// src/core/controls.h, the pixels from the same engine as the plug-ins.
//
// The formats follow the source (gegl/working_format.h): 8-bit non-linear
// and perceptual sources through the exact 8-bit engine, every other
// precision through the precise form at a precision that keeps the source's.
//
// GEGL runs process() on many threads at once over parts of one region. The
// exact engine's per-settings data (about 164 KB) is prepared once per
// change of the properties or of the formats, in prepare(), and shared
// read-only between those threads. The loop over the pixels is the
// single-threaded call of the form the layout takes.

#ifdef GEGL_PROPERTIES

// GEGL's property macros read as a list, one property and its keys at a time.
// The descriptions are the tooltips of the plug-in's GIMP 3 dialog, which
// GIMP shows on the filter's sliders; the scripts' argument blurbs stay the
// plug-in's.
// clang-format off
property_double(temperature, _(TEMPERATURE_CONTROL.plain_label), TEMPERATURE_CONTROL.default_value)
  description(operation_temperature_blurb(_(TEMPERATURE_TOOLTIP)).c_str())
  value_range(TEMPERATURE_CONTROL.lower, TEMPERATURE_CONTROL.upper)
  ui_steps(TEMPERATURE_CONTROL.step, TEMPERATURE_CONTROL.page)
  ui_digits(TEMPERATURE_CONTROL.digits)

property_int(angle, _(ANGLE_CONTROL.plain_label), static_cast<int>(ANGLE_CONTROL.default_value))
  description(_(ANGLE_TOOLTIP))
  value_range(static_cast<int>(ANGLE_CONTROL.lower), static_cast<int>(ANGLE_CONTROL.upper))
  ui_steps(static_cast<int>(ANGLE_CONTROL.step), static_cast<int>(ANGLE_CONTROL.page))

property_int(exposure, _(EXPOSURE_CONTROL.plain_label), static_cast<int>(EXPOSURE_CONTROL.default_value))
  description(_(EXPOSURE_TOOLTIP))
  value_range(static_cast<int>(EXPOSURE_CONTROL.lower), static_cast<int>(EXPOSURE_CONTROL.upper))
  ui_steps(static_cast<int>(EXPOSURE_CONTROL.step), static_cast<int>(EXPOSURE_CONTROL.page))
// clang-format on

#else

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "color/adjustment.h"
#include "color/engine/engine.h"
#include "color/precise.h"
#include "core/controls.h"
#include "core/gimp3_dialog_texts.h"
#include "gegl/catalogues.h"
#include "gegl/op_formats.h"
#include "gegl/op_names.h"
#include "gegl/op_values.h"

#define GEGL_OP_POINT_FILTER
#define GEGL_OP_NAME quorvant_temperature
#define GEGL_OP_C_SOURCE temperature.cpp
#include "gegl-op.h"

namespace {

// What one prepare() publishes, whole: the values it read, the layout of
// the formats it chose and the data of the form that layout takes (the
// exact engine's for 8 bits, the precise form's otherwise). process() uses
// nothing else, so one call gives the result of one setting in one layout
// throughout, whatever happens to the properties or the formats meanwhile.
struct Published {
  uint64_t serial;  // unique in the process: no two publications share one
  TemperatureVals values;
  PixelLayout layout;
  std::shared_ptr<const PreparedSettings> exact;  // U8 layouts only
  PreciseSettings precise;                        // the other layouts
};
using PublishedPtr = std::shared_ptr<const Published>;

// prepare() may run on any thread while process() calls run, as often as
// the properties change: GEGL takes the node's lock only around prepare(),
// and it prepares on the thread that sets a property too (gegl_node_set
// works out the node's new bounding box). What a call reads is owned,
// through a shared pointer, by the thread that runs the call, so it cannot
// be freed under the call however many publications come and go; the list
// of recent data and the number of pointers a thread keeps are only caches.
// The one assumption: GEGL does not finalize the operation while a
// process() call on it runs (the call reads the operation's own state to
// find what is published).
//
// GEGL calls process() per row or per tile, in GIMP 3's merge on 145 pixels
// on average, so a call must not write to memory that other threads share.
// On 13 threads such calls took 0.33 us each; 1.3 us with a shared pointer
// copied per call (one reference count bumped by every thread), 7.5 us with
// std::atomic_load of it (which in libstdc++ also takes a lock from a small
// pool). A thread therefore keeps the pointers it loaded, by serial, and
// loads again, under that lock, only after a change.
struct OpState {
  // The serial of what is published, 0 before anything is; changes only
  // under the mutex, after `published`.
  alignas(64) std::atomic<uint64_t> serial{0};
  PublishedPtr published;    // only through std::atomic_load and std::atomic_store
  std::once_flag first_use;  // for a process() call that comes before any prepare()
  std::mutex mutex;          // guards the publication and recent
  // Data of the last KEPT settings (oldest first), reused when they come
  // back, as a slider returns to a value. Only a cache: what a call reads
  // is kept alive by the call's thread, not by this list.
  std::vector<std::shared_ptr<const PreparedSettings>> recent;
};
constexpr size_t KEPT = 32;

std::atomic<uint64_t> next_serial{1};

// The publications this thread last used, most recent first: a few, for
// graphs with more than one of these operations, whose calls a thread takes
// in turn. Each keeps its data alive until the thread uses others (or ends),
// so a thread holds at most HELD records of an operation that is gone.
constexpr size_t HELD = 4;
struct Held {
  uint64_t serial = 0;
  PublishedPtr published;
};
thread_local Held held[HELD];

// The publication `serial` names, or a newer one of the same operation.
const Published& hold(OpState* state, uint64_t serial) {
  for (size_t i = 0; i < HELD; ++i) {
    if (held[i].serial != serial) continue;
    std::rotate(held, held + i, held + i + 1);
    return *held[0].published;
  }
  std::move_backward(held, held + HELD - 1, held + HELD);
  held[0].published = std::atomic_load(&state->published);
  held[0].serial = held[0].published->serial;
  return *held[0].published;
}

TemperatureVals current_values(GeglProperties* o) {
  return op_values(o->temperature, o->angle, o->exposure);
}

bool same_layout(const PixelLayout& a, const PixelLayout& b) {
  return a.samples == b.samples && a.channels == b.channels && a.range == b.range;
}

// The exact engine's data for `values`: what was kept for them, or prepared
// (on the heap: the record is too large for a thread's stack). Under the
// state's mutex.
std::shared_ptr<const PreparedSettings> exact_data(OpState* state, const TemperatureVals& values) {
  auto& recent = state->recent;
  auto found = std::find_if(recent.begin(), recent.end(),
                            [&](const auto& data) { return same_values(data->settings, values); });
  std::shared_ptr<const PreparedSettings> data;
  if (found != recent.end()) {
    data = *found;
    recent.erase(found);
  } else {
    data = prepare_settings(values);
  }
  recent.push_back(data);
  if (recent.size() > KEPT) recent.erase(recent.begin());
  return data;
}

// Publishes the current properties for the layout of the formats chosen.
void publish(GeglOperation* operation, const PixelLayout& layout) {
  GeglProperties* o = GEGL_PROPERTIES(operation);
  auto* state = static_cast<OpState*>(o->user_data);
  const TemperatureVals values = current_values(o);
  std::lock_guard<std::mutex> lock(state->mutex);
  const PublishedPtr current = std::atomic_load(&state->published);
  if (current && same_layout(current->layout, layout) && same_values(current->values, values))
    return;
  Published next{next_serial.fetch_add(1, std::memory_order_relaxed), values, layout, nullptr, {}};
  if (layout.samples == SampleType::U8)
    next.exact = exact_data(state, values);
  else
    next.precise = prepare_precise(values);
  std::atomic_store(&state->published, PublishedPtr(std::make_shared<const Published>(next)));
  state->serial.store(next.serial, std::memory_order_release);
}

void prepare(GeglOperation* operation) {
  publish(operation, use_working_formats(operation).layout);
}

void adjust(const Published& published, const void* in_buf, void* out_buf, size_t pixels) {
  const PixelLayout& layout = published.layout;
  if (layout.samples == SampleType::U8) {
    process_prepared(*published.exact, static_cast<const uint8_t*>(in_buf),
                     static_cast<uint8_t*>(out_buf), pixels, layout.channels);
    return;
  }
  const PreciseFormat format{
      layout.samples == SampleType::U16 ? PreciseSamples::U16 : PreciseSamples::Float,
      layout.channels, layout.range};
  process_precise(published.precise, format, in_buf, out_buf, pixels);
}

gboolean process(GeglOperation* operation, void* in_buf, void* out_buf, glong n_pixels,
                 const GeglRectangle*, gint) {
  if (n_pixels <= 0) return TRUE;
  auto* state = static_cast<OpState*>(GEGL_PROPERTIES(operation)->user_data);
  uint64_t serial = state->serial.load(std::memory_order_acquire);
  if (serial == 0) {
    // GEGL prepares before it processes; a caller that did not gets what
    // prepare() would have published.
    std::call_once(state->first_use, [&] {
      if (state->serial.load(std::memory_order_acquire) == 0) prepare(operation);
    });
    serial = state->serial.load(std::memory_order_acquire);
  }
  adjust(hold(state, serial), in_buf, out_buf, static_cast<size_t>(n_pixels));
  return TRUE;
}

// The state lives as long as the operation, from before anything can call
// it: prepare() and process() never find it missing.
void constructed(GObject* object) {
  G_OBJECT_CLASS(gegl_op_parent_class)->constructed(object);
  GEGL_PROPERTIES(object)->user_data = new OpState;
}

void finalize(GObject* object) {
  GeglProperties* o = GEGL_PROPERTIES(object);
  delete static_cast<OpState*>(o->user_data);
  o->user_data = nullptr;
  G_OBJECT_CLASS(gegl_op_parent_class)->finalize(object);
}

}  // namespace

static void gegl_op_class_init(GeglOpClass* klass) {
  G_OBJECT_CLASS(klass)->constructed = constructed;
  G_OBJECT_CLASS(klass)->finalize = finalize;
  GeglOperationClass* operation_class = GEGL_OPERATION_CLASS(klass);
  GeglOperationPointFilterClass* point_filter_class = GEGL_OPERATION_POINT_FILTER_CLASS(klass);
  operation_class->prepare = prepare;
  operation_class->opencl_support = FALSE;
  point_filter_class->process = process;
  // clang-format off: one key and its value a line
  gegl_operation_class_set_keys(operation_class, "name", GEGL_OP_NAME_STRING, "title",
                                _(GEGL_OP_TITLE), "categories", "color", "description",
                                _(GEGL_OP_DESCRIPTION), "gimp:menu-path", MENU_PATH,
                                "gimp:menu-label", _(GEGL_OP_MENU_LABEL), nullptr);
  // clang-format on
}

#endif
