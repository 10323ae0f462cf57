// SPDX-License-Identifier: GPL-3.0-or-later
#include "gimp2/remembered.h"

#include <libgimp/gimp.h>

void load_remembered_settings(TemperatureVals* settings) {
  // gimp_procedural_db_get_data copies the whole stored block, whatever its
  // size, so the size is checked first: nothing beyond 16 bytes may land.
  if (gimp_procedural_db_get_data_size(PLUG_IN_PROC) != static_cast<gint>(sizeof(TemperatureVals)))
    return;
  TemperatureVals stored = *settings;
  gimp_procedural_db_get_data(PLUG_IN_PROC, &stored);
  if (settings_in_range(stored)) *settings = stored;
}

void store_remembered_settings(const TemperatureVals& settings) {
  gimp_procedural_db_set_data(PLUG_IN_PROC, &settings, sizeof(TemperatureVals));
}
