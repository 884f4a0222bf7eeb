#include "show/show_view.h"

#include "core/textures.h"
#include "data/assets.h"
#include "effects/picture.h"
#include "music/card.h"
#include "music/module.h"
#include "music/music.h"
#include "screens/screens.h"
#include "show/show_main.h"
#include "show/show_state.h"

namespace show_view {

void run() { show_main(); }
void reset() { reset_show_state(); }

SongPosition song_position() { return {::song_position.raw(), ::song_row.raw()}; }
bool card_found() { return card_settings.card_present == 1; }

Palette text_page_palette() { return Palette(background_palette, 768); }
Palette effect_palette() { return Palette(textures.palette_a, 768); }
Palette figure_palette() { return Palette(textures.palette_b, 768); }
Palette end_palette() { return Palette(asset_end_palette.data(), 768); }
std::span<const std::uint8_t, 64000> bare_background()
{
    return std::span<const std::uint8_t, 64000>(background_picture, 64000);
}

std::optional<Palette> loaded_picture_palette()
{
    if (!picture::picture_state.picture_buffer) return std::nullopt;
    return Palette(picture::picture_state.picture_buffer + picture::palette_offset, 768);
}

std::uintmax_t picture_file_size() { return picture::picture_file_size; }
std::uintmax_t module_header_size() { return ::module_header_size; }

bool card_can_sit_at(std::uint32_t port) { return ::card_can_sit_at(port); }
bool card_can_raise(unsigned line) { return line < irq_latch_table.size() && irq_latch_table[line] != 0; }

std::optional<int> glyph_index(std::uint8_t character) { return ::glyph_index(character); }
std::uint8_t glyph_ink(int glyph, int row) { return ::glyph_ink(glyph, row); }

Picture program_icon()
{
    const StoredPicture icon = stored_picture(asset_icon);
    return {icon.width, icon.height, Palette(icon.palette, 768), icon.pixels};
}

}  // namespace show_view
