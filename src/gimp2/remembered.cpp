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

void load_remembered_sample_size(SampleSize* size) {
  if (gimp_procedural_db_get_data_size(SAMPLE_DATA_KEY) != static_cast<gint>(sizeof(SampleSize)))
    return;
  SampleSize stored = *size;
  gimp_procedural_db_get_data(SAMPLE_DATA_KEY, &stored);
  if (sample_size_in_range(stored)) *size = stored;
}

void store_remembered_sample_size(const SampleSize& size) {
  gimp_procedural_db_set_data(SAMPLE_DATA_KEY, &size, sizeof(SampleSize));
}
