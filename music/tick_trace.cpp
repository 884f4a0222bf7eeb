#include "music/tick_trace.h"

#include <cstdio>

#include "music/card.h"
#include "music/channels.h"
#include "music/music.h"
#include "music/sequencer.h"
#include "platform/platform.h"

std::string trace_song(std::uint32_t max_ticks)
{
    start_music();
    set_irq_masked(card_settings.card_irq == 2 ? 9 : card_settings.card_irq, true);
    reset_channels();

    std::string text = "# tick channel position row period frequency volume trigger\n";
    std::uint16_t pattern_position = 0;
    for (std::uint32_t tick = 1; tick <= max_ticks; ++tick) {
        const std::uint16_t row_before = song_row.raw();
        music_interrupt();
        const std::uint16_t position = song_position.raw();
        const bool new_pattern = position != pattern_position || song_row.raw() < row_before;
        if (new_pattern && tick > 1 && position <= pattern_position) break;
        if (new_pattern) pattern_position = position;
        for (std::size_t n = 0; n < sequencer.channels.size(); ++n) {
            const ChannelState& c = sequencer.channels[n];
            char line[96];
            std::snprintf(line, sizeof line, "%u %zu %u %u %u %u %u %u\n", tick, n, position, song_row.raw(), c.period,
                          c.frequency, c.volume, c.trigger);
            text += line;
        }
    }
    return text;
}
