#include "music/song_state.h"

InterruptShared<std::uint16_t> song_position{0};
InterruptShared<std::uint16_t> song_row{0};

void reset_song_state()
{
    song_position.store(0);
    song_row.store(0);
}
