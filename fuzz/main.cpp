// A libFuzzer program for one target: VOMPA_FUZZ_ENTRY names its entry.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return VOMPA_FUZZ_ENTRY(data, size);
}
