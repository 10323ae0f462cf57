/*
 * Defines the one mutable settings record, initialised to the defaults.
 */
#include "core/settings.h"

TemperatureVals vals = DEFAULT_VALS;
