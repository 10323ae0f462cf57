// SPDX-License-Identifier: GPL-3.0-or-later
// The estimate's speed, against one adjustment of the same image in the
// same run.
#pragma once

void print_speed();
