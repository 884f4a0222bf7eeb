// The module's instruments, synthesized in code. Each is tuned so that the note named in
// its comment plays it at its natural pitch (period 214 = C-3 plays 16726 samples a
// second, period 113 = B-3 plays 31676).
#pragma once

#include <string>
#include <vector>

#include "tools/assets/module_format.h"

struct Instrument {
    std::string alias;  // the name the song's notation uses
    ModuleSample sample;
};

// In sample-number order: the first is sample 1.
std::vector<Instrument> make_instruments();
