// The module player as start-up uses it.
#pragma once

// Reads "vompa.mod" and uploads its samples to the card. False when the file is missing,
// cannot be read or is shorter than its 1084-byte header; nothing is loaded then.
bool load_module();
void reset_channels();
