// The built-in pictures of the text pages and the intro, read from their stored files.
#include "data/assets.h"
#include "screens/screens.h"

const std::uint8_t* const background_palette = stored_picture(asset_background).palette;
const std::uint8_t* const background_picture = stored_picture(asset_background).pixels;
const std::uint8_t* const overlay_picture = stored_picture(asset_overlay).pixels;
