// Registration of the procedure and its menu entry.
#pragma once

void query();
