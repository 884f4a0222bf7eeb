// The player's fixed tables: periods for each finetune, the period-to-note map, the
// vibrato wave, the card volume words, and the frequency table filled at music start.
#include "music/tables.h"

// Rows 8..15 hold the negative finetunes -8..-1. Two entries stand out from the smooth run
// of their rows (row 8 note 10 is 504, row 13 note 17 is 338); they are played as they are.
constexpr std::array<std::array<std::uint16_t, notes_per_row>, finetune_rows> period_table = {{
    // row 0: finetune 0
    {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
     302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113},
    // row 1: finetune +1
    {850, 802, 757, 715, 674, 637, 601, 567, 535, 505, 477, 450, 425, 401, 379, 357, 337, 318,
     300, 284, 268, 253, 239, 225, 213, 201, 189, 179, 169, 159, 150, 142, 134, 126, 119, 113},
    // row 2: finetune +2
    {844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447, 422, 398, 376, 355, 335, 316,
     298, 282, 266, 251, 237, 224, 211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118, 112},
    // row 3: finetune +3
    {838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444, 419, 395, 373, 352, 332, 314,
     296, 280, 264, 249, 235, 222, 209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118, 111},
    // row 4: finetune +4
    {832, 785, 741, 699, 660, 623, 588, 555, 524, 495, 467, 441, 416, 392, 370, 350, 330, 312,
     294, 278, 262, 247, 233, 220, 208, 196, 185, 175, 165, 156, 147, 139, 131, 124, 117, 110},
    // row 5: finetune +5
    {826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437, 413, 390, 368, 347, 328, 309,
     292, 276, 260, 245, 232, 219, 206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116, 109},
    // row 6: finetune +6
    {820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434, 410, 387, 365, 345, 325, 307,
     290, 274, 258, 244, 230, 217, 205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115, 109},
    // row 7: finetune +7
    {814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431, 407, 384, 363, 342, 323, 305,
     288, 272, 256, 242, 228, 216, 204, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114, 108},
    // row 8: finetune -8
    {907, 856, 808, 762, 720, 678, 640, 604, 570, 538, 504, 480, 453, 428, 404, 381, 360, 339,
     320, 302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120},
    // row 9: finetune -7
    {900, 850, 802, 757, 715, 675, 636, 601, 567, 535, 505, 477, 450, 425, 401, 379, 357, 337,
     318, 300, 284, 268, 253, 238, 225, 212, 200, 189, 179, 169, 159, 150, 142, 134, 126, 119},
    // row 10: finetune -6
    {894, 844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447, 422, 398, 376, 355, 335,
     316, 298, 282, 266, 251, 237, 223, 211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118},
    // row 11: finetune -5
    {887, 838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444, 419, 395, 373, 352, 332,
     314, 296, 280, 264, 249, 235, 222, 209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118},
    // row 12: finetune -4
    {881, 832, 785, 741, 699, 660, 623, 588, 555, 524, 494, 467, 441, 416, 392, 370, 350, 330,
     312, 294, 278, 262, 247, 233, 220, 208, 196, 185, 175, 165, 156, 147, 139, 131, 123, 117},
    // row 13: finetune -3
    {875, 826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437, 413, 390, 368, 347, 338,
     309, 292, 276, 260, 245, 232, 219, 206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116},
    // row 14: finetune -2
    {868, 820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434, 410, 387, 365, 345, 325,
     307, 290, 274, 258, 244, 230, 217, 205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115},
    // row 15: finetune -1
    {862, 814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431, 407, 384, 363, 342, 323,
     305, 288, 272, 256, 242, 228, 216, 203, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114},
}};

const std::array<std::uint8_t, vibrato_steps> vibrato_table = {
    0,   25,  50,  74,  98,  120, 142, 162, 180, 197, 212, 225, 236, 244, 250, 254,
    255, 254, 250, 244, 236, 225, 212, 197, 180, 162, 142, 120, 98,  74,  50,  25,
};

// Card volume words for the levels 0..64; level 0 (silence) is 0E00h, the card's reset value.
const std::array<std::uint16_t, 65> volume_table = {
    0x0E00, 0xB000, 0xB800, 0xBC00, 0xBE00, 0xC000, 0xC400, 0xC800, 0xCC00, 0xD000, 0xD200, 0xD400, 0xD600,
    0xD800, 0xDA00, 0xDC00, 0xDE00, 0xE000, 0xE100, 0xE200, 0xE300, 0xE400, 0xE500, 0xE600, 0xE700, 0xE800,
    0xE900, 0xEA00, 0xEB00, 0xEC00, 0xED00, 0xEE00, 0xEF00, 0xF080, 0xF100, 0xF180, 0xF200, 0xF280, 0xF300,
    0xF380, 0xF400, 0xF480, 0xF500, 0xF580, 0xF600, 0xF680, 0xF700, 0xF780, 0xF800, 0xF880, 0xF900, 0xF980,
    0xFA00, 0xFA80, 0xFB00, 0xFB80, 0xFC00, 0xFC80, 0xFD00, 0xFD80, 0xFE00, 0xFE80, 0xFF00, 0xFF80, 0xFFF0,
};

namespace {

// For each period 0..856 the largest note whose finetune-0 period is at least that period.
constexpr std::array<std::uint8_t, note_lookup_size> make_note_lookup()
{
    const auto& row0 = period_table[0];
    std::array<std::uint8_t, note_lookup_size> lookup{};
    for (std::size_t p = 0; p < lookup.size(); ++p) {
        std::uint8_t note = 0;
        for (std::size_t n = 0; n < row0.size(); ++n)
            if (row0[n] >= p) note = static_cast<std::uint8_t>(n);
        lookup[p] = note;
    }
    return lookup;
}

}  // namespace

constexpr std::array<std::uint8_t, note_lookup_size> note_lookup = make_note_lookup();

std::array<std::uint16_t, frequency_table_size> frequency_table{};

void build_frequency_table()
{
    // The card's frequency value for the sample rate 3579364 / p at 14 active voices:
    // q / 43 rounded to the nearest whole number, q = 3579364 / p.
    for (std::uint32_t p = 0; p < frequency_table.size(); ++p) {
        if (p < lowest_tabled_period) {
            frequency_table[p] = 0;
            continue;
        }
        const std::uint32_t q = 3579364 / p;
        frequency_table[p] = static_cast<std::uint16_t>((q * 100 + 2150) / 4300);
    }
}

std::uint8_t note_for_period(std::uint16_t period)
{
    // Periods above the table's range (the low notes of the negative finetunes) count as
    // its lowest note.
    return note_lookup[period < note_lookup.size() ? period : note_lookup.size() - 1];
}

std::uint16_t frequency_for_period(std::uint16_t period)
{
    return period < frequency_table.size() ? frequency_table[period] : frequency_table.back();
}
