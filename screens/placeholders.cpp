// Empty stand-ins for routines not built yet; each goes when its real one arrives.
#include "screens/screens.h"

std::uint32_t type_delay = 1;
const std::uint8_t text_page_1[] = {0};
const std::uint8_t text_page_2[] = {0};
const std::uint8_t text_page_3[] = {0};
const std::uint8_t credits_page[] = {0};
void run_intro() {}
void show_text_page(const std::uint8_t*) {}
