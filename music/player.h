// The module player as start-up uses it.
#pragma once

void load_module();
void reset_channels();
