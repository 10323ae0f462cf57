// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/vips/start.h"

#include <babl/babl.h>
#include <vips/vips.h>

#include <cstdio>

#include "batch/vips/image_ref.h"

namespace {

// `verbose` is what start_vips was told, carried in the handler's data.
void vips_log(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer verbose) {
  if (!verbose) return;
  std::fprintf(stderr, "%s: %s\n", domain ? domain : "vips", message ? message : "(no message)");
  (void)level;
}

}  // namespace

VipsImage* open_streamed(const std::string& path) {
  return vips_image_new_from_file(path.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, "fail_on",
                                  VIPS_FAIL_ON_WARNING, nullptr);
}

std::string vips_reason(const char* otherwise) {
  char* text = vips_error_buffer_copy();
  std::string reason = text ? text : "";
  g_free(text);
  reason = reason.substr(0, reason.find('\n'));
  return reason.empty() ? std::string(otherwise) : "libvips: " + reason;
}

std::string failure_text(const std::string& decode_error) {
  if (!decode_error.empty()) {
    vips_error_clear();
    return "damaged: " + decode_error;
  }
  return vips_reason();
}

bool start_vips(const char* program, int threads_per_file, bool verbose) {
  if (VIPS_INIT(program)) return false;
  // Float images are converted to and from linear light with babl.
  babl_init();
  vips_concurrency_set(threads_per_file);
  // Every file is read once; a cache would only hold memory (and, for
  // --in-place, the old pixels under the same name).
  vips_cache_set_max(0);
  vips_cache_set_max_mem(0);
  g_log_set_handler("VIPS", GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL), vips_log,
                    GINT_TO_POINTER(verbose));
  return true;
}

void set_vips_threads_per_file(int threads) { vips_concurrency_set(threads); }

bool libvips_recognises(const std::string& path) {
  const bool found = vips_foreign_find_load(path.c_str()) != nullptr;
  if (!found) vips_error_clear();
  return found;
}
