// Start-up in its fixed order, the show's parts one after another with the Esc test
// before each, and the orderly way out.
#include "show/show_main.h"

#include "core/fixed_math.h"
#include "core/frame_timer.h"
#include "core/palette.h"
#include "core/textures.h"
#include "effects/effects.h"
#include "effects/picture.h"
#include "music/music.h"
#include "render3d/renderer.h"
#include "screens/screens.h"
#include "show/platform.h"

namespace {

bool music_started = false;
bool frame_timer_installed = false;

void set_video_mode(std::uint8_t mode)
{
    RealModeRegisters regs;
    regs.ax = mode;  // AH = 00h: set mode
    real_mode_int(0x10, regs);
}

// Steps 2 to 4 of the shut-down, shared with the out-of-memory exit.
[[noreturn]] void stop_and_leave(std::uint8_t status)
{
    if (music_started) stop_music();
    if (frame_timer_installed) remove_frame_timer();
    exit_to_dos(status);
}

void leave_if_escape()
{
    if (escape_pressed.read()) shut_down();
}

}  // namespace

void reset_show_main_state()
{
    music_started = false;
    frame_timer_installed = false;
}

void print_progress_mark()
{
    RealModeRegisters regs;
    regs.ax = 0x0200;
    regs.dx = 'o';
    real_mode_int(0x21, regs);
}

void init_tables()
{
    init_colour_cache();
    build_sine_table();
}

void shut_down()
{
    set_video_mode(0x03);
    stop_and_leave(0);
}

void out_of_memory_exit()
{
    set_video_mode(0x03);
    print_text("Couldn't allocate memory for the program!$");
    stop_and_leave(1);
}

std::uint8_t* low_alloc_or_exit(std::uint32_t size)
{
    std::uint8_t* block = nullptr;
    if (!low_alloc(size, block)) out_of_memory_exit();
    return block;
}

std::uint8_t* high_alloc_or_exit(std::uint32_t size)
{
    std::uint8_t* block = nullptr;
    if (!high_alloc(size, block)) out_of_memory_exit();
    return block;
}

std::uint8_t* any_alloc_or_exit(std::uint32_t size)
{
    std::uint8_t* block = nullptr;
    if (!any_alloc(size, block)) out_of_memory_exit();
    return block;
}

void show_main()
{
    transfer_buffer = low_alloc_or_exit(transfer_buffer_size);
    // The picture scene reads "chin" in the middle of the show: make sure now that it can.
    if (!picture::picture_file_ready()) {
        print_text("Couldn't load chin!\r\n$");
        stop_and_leave(1);
    }
    if (!detect_sound_card()) report_no_card();
    install_keyboard_handler();
    print_text("klov [.]$");
    init_tables();
    print_progress_mark();
    precalc_textures();
    print_progress_mark();
    prepare_textured_renderer();
    print_progress_mark();
    build_blend_table();
    print_progress_mark();
    if (card_settings.card_present == 1) {
        print_text("\r\nLoading module.. \r\n$");
        if (!load_module()) {
            print_text("Couldn't load vompa.mod!\r\n$");
            stop_and_leave(1);
        }
        start_music();
        music_started = true;
        reset_channels();
    }
    set_video_mode(0x13);
    install_frame_timer();
    frame_timer_installed = true;

    leave_if_escape();
    run_intro();
    leave_if_escape();
    run_prism_part();
    leave_if_escape();
    show_text_page(text_page_1);
    leave_if_escape();
    run_landscape_part();
    type_delay = 3;
    leave_if_escape();
    show_text_page(text_page_2);
    leave_if_escape();
    run_figure_part();
    leave_if_escape();
    run_picture_part();
    leave_if_escape();
    show_text_page(text_page_3);
    leave_if_escape();
    show_text_page(credits_page);
    leave_if_escape();
    for (;;) {  // wait for the music's cue
        if (escape_pressed.read()) shut_down();
        if (song_position.read() >= 22) break;
    }
    leave_if_escape();
    run_end_part();
    shut_down();
}
