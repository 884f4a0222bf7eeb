// Writes the tick trace of a module: tick_trace MODULE_FOLDER OUT_FILE [MAX_TICKS].
// Runs the player in virtual time on a fresh machine with the card at 240h, line 5.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "music/tick_trace.h"
#include "tools/player_machine.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s MODULE_FOLDER OUT_FILE [MAX_TICKS]\n", argv[0]);
        return 2;
    }
    const std::string out_path = std::filesystem::absolute(argv[2]).string();
    const std::uint32_t max_ticks = argc > 3 ? static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 200000;
    if (!boot_with_module(argv[1])) return 1;
    const std::string trace = trace_song(max_ticks);
    std::FILE* out = std::fopen(out_path.c_str(), "w");
    if (!out || std::fwrite(trace.data(), 1, trace.size(), out) != trace.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "cannot write %s\n", out_path.c_str());
        return 1;
    }
    return 0;
}
