// SPDX-License-Identifier: GPL-3.0-or-later
// Binds the domain when the module is loaded, before GEGL registers the
// operation's type (gegl_module_register, which gegl-op.h writes) and long
// before it makes the class, whose texts are then translated. Without a
// catalogue the texts stay English.
#include "gegl/catalogues.h"

#include <dlfcn.h>
#include <libintl.h>

#include <string>

#include "core/i18n.h"

namespace {

// Any object of the module tells dladdr which file it came from.
const char module_anchor = 0;

__attribute__((constructor)) void bind_operation_catalogues() {
  Dl_info module{};
  if (!dladdr(&module_anchor, &module) || !module.dli_fname) return;
  const std::string file = module.dli_fname;
  const size_t slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash);
  // Our plug-ins load GEGL's modules too (the dialog's preview), this one
  // among them, after binding the domain to their own catalogues: those
  // stay. A domain nobody bound is at gettext's default folder, which a
  // name nobody uses shows.
  const char* bound = bindtextdomain(QUORVANT_TEXT_DOMAIN, nullptr);
  const char* unbound = bindtextdomain(QUORVANT_TEXT_DOMAIN "-unbound", nullptr);
  if (bound && unbound && std::string(bound) != unbound) return;
  bind_quorvant_catalogues((folder + "/" + GEGL_OP_LOCALE_FOLDER).c_str());
}

}  // namespace
