// quorvant:temperature, the adjustment as a GEGL point filter: a
// non-destructive filter in GIMP 3, an entry of the GEGL tool in GIMP 2.10,
// and an operation of the gegl command. The properties come from
// src/core/controls.h, the pixels from the same engine as the plug-ins.
//
// GEGL runs process() on many threads at once over parts of one region. The
// engine's per-settings data (about 130 KB) is prepared once per change of
// the properties, in prepare(), and shared read-only between those threads.
// The loop over the pixels is the engine's single-threaded call.

#ifdef GEGL_PROPERTIES

property_double(temperature, TEMPERATURE_CONTROL.plain_label, TEMPERATURE_CONTROL.default_value)
  description(TEMPERATURE_CONTROL.blurb)
  value_range(TEMPERATURE_CONTROL.lower, TEMPERATURE_CONTROL.upper)
  ui_steps(TEMPERATURE_CONTROL.step, TEMPERATURE_CONTROL.page)
  ui_digits(TEMPERATURE_CONTROL.digits)

property_int(angle, ANGLE_CONTROL.plain_label, static_cast<int>(ANGLE_CONTROL.default_value))
  description(ANGLE_CONTROL.blurb)
  value_range(static_cast<int>(ANGLE_CONTROL.lower), static_cast<int>(ANGLE_CONTROL.upper))
  ui_steps(static_cast<int>(ANGLE_CONTROL.step), static_cast<int>(ANGLE_CONTROL.page))

property_int(exposure, EXPOSURE_CONTROL.plain_label, static_cast<int>(EXPOSURE_CONTROL.default_value))
  description(EXPOSURE_CONTROL.blurb)
  value_range(static_cast<int>(EXPOSURE_CONTROL.lower), static_cast<int>(EXPOSURE_CONTROL.upper))
  ui_steps(static_cast<int>(EXPOSURE_CONTROL.step), static_cast<int>(EXPOSURE_CONTROL.page))

#else

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "color/engine/engine.h"
#include "core/controls.h"
#include "gegl/op_formats.h"
#include "gegl/op_names.h"
#include "gegl/op_values.h"

#define GEGL_OP_POINT_FILTER
#define GEGL_OP_NAME quorvant_temperature
#define GEGL_OP_C_SOURCE temperature.cpp
#include "gegl-op.h"

namespace {

// prepare() publishes the data prepared for the current properties, and
// process() reads it; process() runs on many threads at once, often on no
// more than a row of a tile, so it takes no lock and counts no references:
// their contention would cost more than the pixels. GEGL holds the node's
// lock only around prepare(), so another prepare() may come while a long
// process() call runs. Each call therefore names the data it reads in a
// reader slot of its own (hazard pointers): data that has been replaced is
// freed only once no slot names it.
//
// Data of earlier settings is kept (and reused when they come back, as a
// slider returns to a value) for the last KEPT changes.
constexpr size_t KEPT = 32;
// More readers at once than GEGL has threads: a call that finds no free
// slot prepares data of its own.
constexpr size_t READER_SLOTS = 128;

struct alignas(64) ReaderSlot {
  std::atomic<const PreparedSettings*> reading{nullptr};
};

struct OpState {
  std::atomic<const PreparedSettings*> current{nullptr};
  std::atomic<int> bpp{0};  // of the formats prepare() chose, which a call would look up by name
  ReaderSlot readers[READER_SLOTS];
  std::mutex mutex;  // guards kept and retired
  std::vector<std::unique_ptr<const PreparedSettings>> kept;  // oldest first; current last
  std::vector<std::unique_ptr<const PreparedSettings>> retired;  // replaced, maybe still read
};

bool being_read(const OpState& state, const PreparedSettings* data) {
  for (const ReaderSlot& slot : state.readers)
    if (slot.reading.load(std::memory_order_seq_cst) == data) return true;
  return false;
}

// Frees what was replaced and no reader names any more. Caller holds the mutex.
void free_unread(OpState* state) {
  auto& retired = state->retired;
  retired.erase(std::remove_if(retired.begin(), retired.end(),
                               [&](const auto& data) { return !being_read(*state, data.get()); }),
                retired.end());
}

// The current data, named in a free reader slot for as long as it lives, so
// that the data outlives the call; no data when every slot is taken. A slot
// that named data replaced in between is renamed until it names the current.
class Reading {
 public:
  explicit Reading(OpState* state) {
    static std::atomic<size_t> next_start{0};
    thread_local const size_t start = next_start++ % READER_SLOTS;
    const PreparedSettings* current = state->current.load(std::memory_order_seq_cst);
    for (size_t i = 0; current && i < READER_SLOTS; ++i) {
      ReaderSlot& slot = state->readers[(start + i) % READER_SLOTS];
      const PreparedSettings* free_slot = nullptr;
      if (!slot.reading.compare_exchange_strong(free_slot, current, std::memory_order_seq_cst))
        continue;
      for (const PreparedSettings* now;
           (now = state->current.load(std::memory_order_seq_cst)) != current;) {
        current = now;
        slot.reading.store(current, std::memory_order_seq_cst);
      }
      slot_ = &slot;
      data_ = current;
      return;
    }
  }
  ~Reading() {
    if (slot_) slot_->reading.store(nullptr, std::memory_order_release);
  }
  Reading(const Reading&) = delete;
  Reading& operator=(const Reading&) = delete;
  const PreparedSettings* data() const { return data_; }

 private:
  ReaderSlot* slot_ = nullptr;
  const PreparedSettings* data_ = nullptr;
};

OpState* op_state(GeglProperties* o) {
  auto* state = static_cast<OpState*>(g_atomic_pointer_get(&o->user_data));
  if (state) return state;
  auto* fresh = new OpState;
  if (g_atomic_pointer_compare_and_exchange(&o->user_data, nullptr, fresh)) return fresh;
  delete fresh;
  return static_cast<OpState*>(g_atomic_pointer_get(&o->user_data));
}

TemperatureVals current_values(GeglProperties* o) {
  return op_values(o->temperature, o->angle, o->exposure);
}

// Prepares (on the heap: the record is too large for a thread's stack) the
// data for the current properties, or brings back what was kept for them.
void publish(GeglProperties* o) {
  OpState* state = op_state(o);
  const TemperatureVals values = current_values(o);
  std::lock_guard<std::mutex> lock(state->mutex);
  auto& kept = state->kept;
  auto found = std::find_if(kept.begin(), kept.end(), [&](const auto& p) {
    return same_values(p->settings, values);
  });
  std::unique_ptr<const PreparedSettings> prepared;
  if (found != kept.end()) {
    prepared = std::move(*found);
    kept.erase(found);
  } else {
    prepared = prepare_settings(values);
  }
  state->current.store(prepared.get(), std::memory_order_seq_cst);
  kept.push_back(std::move(prepared));
  if (kept.size() > KEPT) {
    state->retired.push_back(std::move(kept.front()));
    kept.erase(kept.begin());
  }
  free_unread(state);
}

void prepare(GeglOperation* operation) {
  use_perceptual_u8_formats(operation);
  op_state(GEGL_PROPERTIES(operation))
      ->bpp.store(babl_format_get_bytes_per_pixel(gegl_operation_get_format(operation, "output")),
                  std::memory_order_relaxed);
  publish(GEGL_PROPERTIES(operation));
}

gboolean process(GeglOperation* operation, void* in_buf, void* out_buf, glong n_pixels,
                 const GeglRectangle*, gint) {
  if (n_pixels <= 0) return TRUE;
  GeglProperties* o = GEGL_PROPERTIES(operation);
  const auto* in = static_cast<const uint8_t*>(in_buf);
  auto* out = static_cast<uint8_t*>(out_buf);
  const auto n = static_cast<size_t>(n_pixels);
  OpState* state = op_state(o);
  const Reading reading(state);
  const PreparedSettings* prepared = reading.data();
  // The store in publish() orders bpp too.
  int bpp = state->bpp.load(std::memory_order_relaxed);
  if (bpp == 0)
    bpp = babl_format_get_bytes_per_pixel(gegl_operation_get_format(operation, "output"));
  if (prepared && same_values(prepared->settings, current_values(o))) {
    process_prepared(*prepared, in, out, n, bpp);
  } else {
    // Properties set without a prepare() in between: correct bytes all the
    // same, from data of this call's own.
    const PreparedPtr own = prepare_settings(current_values(o));
    process_prepared(*own, in, out, n, bpp);
  }
  return TRUE;
}

void finalize(GObject* object) {
  GeglProperties* o = GEGL_PROPERTIES(object);
  delete static_cast<OpState*>(o->user_data);
  o->user_data = nullptr;
  G_OBJECT_CLASS(gegl_op_parent_class)->finalize(object);
}

}  // namespace

static void gegl_op_class_init(GeglOpClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = finalize;
  GeglOperationClass* operation_class = GEGL_OPERATION_CLASS(klass);
  GeglOperationPointFilterClass* point_filter_class = GEGL_OPERATION_POINT_FILTER_CLASS(klass);
  operation_class->prepare = prepare;
  operation_class->opencl_support = FALSE;
  point_filter_class->process = process;
  gegl_operation_class_set_keys(operation_class,
                                "name", GEGL_OP_NAME_STRING,
                                "title", GEGL_OP_TITLE,
                                "categories", "color",
                                "description", GEGL_OP_DESCRIPTION,
                                "gimp:menu-path", MENU_PATH,
                                "gimp:menu-label", GEGL_OP_MENU_LABEL,
                                nullptr);
}

#endif
