// The song's text in the notation of module_notation.h.
#pragma once

extern const char* const vompa_song_text;
