// The intro, the title card and the typed text pages.
#pragma once

#include <cstdint>

extern std::uint32_t type_delay;  // frames per typed character

// Texts end with a zero byte.
extern const std::uint8_t text_page_1[];
extern const std::uint8_t text_page_2[];
extern const std::uint8_t text_page_3[];
extern const std::uint8_t credits_page[];

void run_intro();
void show_text_page(const std::uint8_t* text);
