// Start-up in its fixed order, the show's parts one after another with the Esc test
// before each, and the orderly way out.
#include "show/show_main.h"

#include "core/exits.h"
#include "core/fixed_math.h"
#include "core/frame_timer.h"
#include "core/memory.h"
#include "core/palette.h"
#include "core/textures.h"
#include "core/video_mode.h"
#include "effects/effects.h"
#include "effects/picture.h"
#include "music/music.h"
#include "platform/platform.h"
#include "render3d/renderer.h"
#include "screens/screens.h"

namespace {

void leave_if_escape()
{
    if (keyboard.escape_pressed.read()) shut_down();
}

}  // namespace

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
    set_video_mode(text_mode);
    leave_to_dos(0);
}

void show_main()
{
    transfer_buffer = low_alloc_or_exit(transfer_buffer_size);
    // The picture part reads "chin" in the middle of the show: make sure now that it can.
    if (!picture::picture_file_ready()) {
        print_text("Couldn't load chin!\r\n$");
        leave_to_dos(1);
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
            leave_to_dos(1);
        }
        start_music();
        reset_channels();
    }
    set_video_mode(graphics_mode);
    install_frame_timer();

    leave_if_escape();
    run_intro();
    leave_if_escape();
    run_prism_part();
    leave_if_escape();
    show_text_page(text_page_1);
    leave_if_escape();
    run_landscape_part();
    text_writer.type_delay = 3;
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
        if (keyboard.escape_pressed.read()) shut_down();
        if (song_position.read() >= 22) break;
    }
    leave_if_escape();
    run_end_part();
    shut_down();
}
