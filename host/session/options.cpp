/*
 * Turns argv into a checked HostOptions and prints the same options as help and manual text.
 * parse_host_options scans argv for repeated and empty options, lets CLI11 fill HostOptions and
 * RawOptions, converts the raw texts, then checks the combinations; the first mistake ends it with
 * one message. Errors travel as strings in which empty means nothing is wrong. option_texts feeds
 * the printed texts while add_options registers what the parser accepts, so a new option has to be
 * entered in both.
 */
#include "host/session/options.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <string_view>

#include <CLI/CLI.hpp>

#include "host/session/build_info.h"
#include "host/session/key_table.h"
#include "host/session/start_moment.h"

namespace {

// True only when the whole text is one decimal number that fits 64 bits. Empty text, a leading "+"
// or space, and overflow all fail. On "12x" the result is false although `value` has already
// become 12, so callers must not use it after a failure.
bool parse_number(const std::string& text, std::int64_t& value)
{
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc{} && p == end;
}

// A retrace number: retraces count from 1, so 0 could never be reached.
std::string check_frame(const std::string& option, const std::string& text, std::int64_t& value)
{
    // The number is parsed first, so `value` is compared only once it is set; "-5" parses and is
    // then refused by the range test.
    if (!parse_number(text, value) || value < 1)
        return option + " takes a retrace number from 1 on, not \"" + text + "\"";
    return {};
}

// WxH within what the encoders and displays take; the encoders want even sizes.
bool parse_size(const std::string& text, int& width, int& height, std::int64_t smallest, bool even)
{
    // Splits at the first "x": "1440x1080" gives 1440 and 1080, while "640x480x2" fails because
    // "480x2" is not a number.
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    std::int64_t w = 0, h = 0;
    if (!parse_number(text.substr(0, x), w) || !parse_number(text.substr(x + 1), h)) return false;
    // Tested as 64-bit numbers, so that the casts to int below cannot lose anything. Both callers
    // pass a `smallest` above 0, so an accepted width is nonzero, and check_combinations can take
    // a nonzero width to mean that the option was given.
    if (w < smallest || h < smallest || w > 7680 || h > 4320 || (even && (w % 2 || h % 2))) return false;
    // Written only after both numbers have passed: a refused text leaves the caller's sizes as
    // they were.
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// The options that only mean something with another one, or in one host.
std::string check_combinations(const HostOptions& o)
{
    // Returns the first conflict found, or an empty string. It reads converted values such as
    // record_width and max_frames, so it has to run after they are filled in.
    const bool recording = !o.record_path.empty();
    // Past this line a recording implies --headless.
    if (recording && !o.headless) return "--record works with --headless only";
    // In the window they apply to what R records.
    if (!recording && o.headless && o.record_width) return "--record-size goes with --record";
    if (!recording && o.headless && o.record_rate) return "--record-rate goes with --record";
    // Unlike the two checks above, this one holds in the window too.
    if (!recording && o.force) return "--force goes with --record (it allows replacing an existing file)";
    if (o.headless && o.calm && !recording)
        return "--calm shows the window's or a recording's pictures calmed; with --headless it goes with --record";
    if (o.headless) {
        if (o.stats) return "--stats reports the window's presented frame rate; there is none with --headless";
        if (o.fullscreen || o.window_width) return "--fullscreen and --window are for the window, not --headless";
        if (!o.audio_device.empty()) return "--audio-device is for the window, not --headless";
    }
    if (o.card && o.no_card) return "--card and --no-card exclude each other";
    if (o.fullscreen && o.window_width) return "--fullscreen and --window exclude each other";
    // A shot at the last retrace itself is allowed: with --max-frames 500, frame 500 passes and
    // 501 is refused.
    for (const Screenshot& shot : o.screenshots)
        if (o.max_frames && shot.frame > *o.max_frames)
            return "--screenshot " + std::to_string(shot.frame) + ":... comes after --max-frames " +
                   std::to_string(*o.max_frames) + ": it would never be taken";
    return {};
}

}  // namespace

namespace {

// Every option's value and description, the one text --help and the manual page print.
struct OptionText {
    // An empty `value` marks a flag; the help and the manual page then print the name alone.
    std::string_view name, value, text;
};
constexpr std::array option_texts{
    OptionText{"--headless", "",
               "Run in virtual time, without a window or audio device; every run gives the same output."},
    OptionText{"--data", "DIR",
               "The folder with \"vompa.mod\" and \"chin\" (default: the current folder, then the installed data "
               "folder)."},
    OptionText{"--start-at", "WHEN",
               "Begin at a moment: 1:30, 90s, f5000 (a retrace) or a part's name (see --list-parts)."},
    OptionText{"--list-parts", "", "Print where each part of the show begins, and exit."},
    OptionText{"--esc-at-frame", "N", "Press Esc at retrace N (retraces count from 1) and hold it."},
    OptionText{"--max-frames", "N", "Stop after retrace N (exit status 3)."},
    OptionText{"--screenshot", "N:FILE.png", "Save the screen as shown at retrace N, 320x200 (repeatable)."},
    OptionText{"--trace", "FILE",
               "One line per retrace: frame, mode, song position, song row, and the CRC-32s of the pixels and of "
               "the palette."},
    OptionText{"--wav", "FILE",
               "Write the sound card's output as a WAV file (a file that can be rewound, not a pipe)."},
    OptionText{"--card", "SETTING",
               "The sound card's setting the show is given as ULTRASND (default: ULTRASND from the environment, "
               "else 240,1,1,5)."},
    OptionText{"--no-card", "",
               "Run the show without the sound card: it then runs silent and waits at the page before the figure "
               "until Esc."},
    OptionText{"--record", "FILE.mkv|.mp4",
               "(with --headless) Record the show with its sound through ffmpeg: .mkv lossless at 320x200 shown at "
               "4:3, .mp4 H.264 at 1600x1200. An existing file is not replaced without --force."},
    OptionText{"--record-size", "WxH", "The recorded picture's size (even numbers; also for R in the window)."},
    OptionText{"--record-rate", "N",
               "N video frames per second (1 to 70), each the retrace on the screen at its moment; the sound is "
               "unchanged (default: one frame per retrace, about 70.086 per second; also for R in the window)."},
    OptionText{"--force", "", "Let --record replace an existing file."},
    OptionText{"--calm", "",
               "(window, --record) The calm view: each picture the mean, in linear light, of the last five "
               "retraces, so that the intro's flicker becomes a steady fade. The show's timing and sound do not "
               "change; --screenshot and --trace stay exact."},
    OptionText{"--no-notice", "",
               "(window) Do not open on the first start's notice about flashing (for kiosks and scripts). The "
               "notice is also skipped with --headless and with --start-at a moment after the intro's flicker."},
    OptionText{"--fullscreen", "", "(window) Start in full screen."},
    OptionText{"--window", "WxH", "(window) Open the window at this size."},
    OptionText{"--audio-device", "NAME", "(window) Play through this audio device."},
    OptionText{"--list-audio-devices", "", "Print the names --audio-device takes, and exit."},
    OptionText{"--stats", "",
               "(window) Report each seek, the sound's lag behind the picture and the presented frame rate."},
    OptionText{"--version", "", "Print the version and the commit it was built from."},
    OptionText{"--help", "", "Print the options, keys and exit statuses."},
};

// `text` broken into lines of at most `width` characters, every line after the first
// starting with `indent`; the first goes on from column `column`.
std::string wrapped(std::string_view text, std::size_t width, const std::string& indent, std::size_t column)
{
    // `column` counts the characters already on the current line, the indent included. Words are
    // never split, so one longer than the room left on a fresh line runs past `width`.
    std::string out;
    bool first = true;
    while (!text.empty()) {
        const auto space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        // The 1 is the space that would come before the word. With width 80 and column 70, a word
        // of 9 letters still fits exactly and one of 10 starts a new line.
        if (!first && column + 1 + word.size() > width) {
            out += "\n" + indent;
            column = indent.size();
        } else if (!first) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        first = false;
        text = space == std::string_view::npos ? std::string_view{} : text.substr(space + 1);
    }
    return out;
}

std::string usage_text()
{
    std::string out = "usage: vompa [options]\n";
    const std::string indent(26, ' ');
    for (const OptionText& o : option_texts) {
        std::string head = "  " + std::string(o.name) + (o.value.empty() ? "" : " " + std::string(o.value));
        // The text starts in column 26 with at least two blanks before it. "  --record
        // FILE.mkv|.mp4" has 24 characters and is padded; "  --screenshot N:FILE.png" has 25 and
        // keeps a line to itself, with its text on the next.
        if (head.size() + 1 < indent.size()) head.resize(indent.size(), ' ');
        else head += "\n" + indent;
        out += head + wrapped(o.text, 80, indent, indent.size()) + "\n";
    }
    return out;
}

// After the options and the keys: the warning, the card and the exit statuses.
constexpr std::string_view usage_notes =
    "Warning: the intro flickers quickly between light and dark for a few seconds,\n"
    "which may affect viewers sensitive to flashing lights; --calm avoids it.\n"
    "The emulated PC fits the sound card and gives the show ULTRASND=240,1,1,5, or\n"
    "the environment's ULTRASND when it is set; with --no-card the show runs silent\n"
    "and waits at the page before the figure until Esc.\n"
    "Exit status: 0 at the show's end or after Esc; 1 when a file cannot be read,\n"
    "memory runs out, a window cannot be opened or an output cannot be written (or\n"
    "would replace a file); 2 for a mistake on the command line or an output that\n"
    "is one of the show's files, a folder, a device or a pipe nobody reads; 3 at\n"
    "--max-frames; 128 + the signal when stopped by SIGINT (130: Ctrl+C), SIGTERM,\n"
    "SIGHUP or SIGPIPE.\n";

// Manual page text: backslashes escaped, every dash of an option (a word that starts with
// one) a minus sign, and a line that would start with a control character kept as text.
std::string roff_escaped(std::string_view text)
{
    std::string out;
    bool in_option = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Set before the output below, so that the first dash of an option is escaped as well. In
        // "one-line --max-frames" the hyphen of the first word stays plain and the three dashes of
        // the option become minus signs.
        if (c == '-' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '(')) in_option = true;
        if (c == ' ' || c == ')' || c == ',') in_option = false;
        if (c == '\\') out += "\\e";
        else if (c == '-' && in_option) out += "\\-";
        else out += c;
    }
    // "\&" prints nothing but keeps the "." or "'" away from the start of the line, where roff
    // would read a request.
    return out.starts_with('.') || out.starts_with('\'') ? "\\&" + out : out;
}

}  // namespace

// The notes come last because they speak of options the reader has just seen listed.
std::string host_usage() { return usage_text() + key_usage_text() + std::string(usage_notes); }

std::vector<HostOptionText> host_option_texts()
{
    std::vector<HostOptionText> texts;
    for (const OptionText& o : option_texts)
        texts.push_back({std::string(o.name), std::string(o.value), std::string(o.text)});
    return texts;
}

std::string manual_page_options()
{
    std::string out = ".SH OPTIONS\n";
    for (const OptionText& o : option_texts) {
        out += ".TP\n";
        // .BI sets its arguments in bold and italic by turns and joins them without a space. The
        // value is therefore quoted with a blank in front: --data gets " DIR" as its second
        // argument.
        out += (o.value.empty() ? ".B " : ".BI ") + roff_escaped(o.name);
        if (!o.value.empty()) out += " \" " + roff_escaped(o.value) + "\"";
        out += "\n" + roff_escaped(o.text) + "\n";
    }
    return out;
}

std::string host_version() { return std::string("vompa ") + build_version + " (commit " + build_commit + ")"; }

namespace {

// What the parser fills in before the values are checked.
struct RawOptions {
    // Kept as text so that the checks in parse_host_options can word their own messages and quote
    // what was typed. An empty string means not given, which holds because empty values are
    // refused before these are read.
    std::string esc, max_frames, record_size, window_size;
    std::vector<std::string> screenshots;
    // Converted by CLI11 itself. The 0 here is also what "--record-rate 0" would give, so whether
    // the option was given is asked of the parser and not of this value.
    std::int64_t record_rate = 0;
};

// CLI11 keeps references to the members of `o` and `raw` and writes to them while parsing, so both
// have to outlive `app`; the callers declare them before it.
void add_options(CLI::App& app, HostOptions& o, RawOptions& raw)
{
    // Called without a name it removes CLI11's built-in help flag. This must come before -h,--help
    // is added below, since the parser refuses a name that is already registered. Help then
    // becomes a plain flag that ends up in `o.help`.
    app.set_help_flag();  // the usage text is ours
    app.add_flag("--headless", o.headless);
    app.add_flag("-h,--help", o.help);
    app.add_flag("--version", o.version);
    app.add_flag("--stats", o.stats);
    app.add_flag("--force", o.force);
    app.add_flag("--calm", o.calm);
    app.add_flag("--no-notice", o.no_notice);
    app.add_flag("--fullscreen", o.fullscreen);
    app.add_flag("--list-parts", o.list_parts);
    app.add_flag("--list-audio-devices", o.list_audio_devices);
    app.add_flag("--no-card", o.no_card);
    app.add_option("--card", o.card);
    app.add_option("--esc-at-frame", raw.esc);
    app.add_option("--max-frames", raw.max_frames);
    // One value for each time the option is given, and all of them kept. Without expected(1) an
    // option filling a vector would also take the arguments that follow its first value.
    app.add_option("--screenshot", raw.screenshots)
        ->take_all()
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->expected(1);
    app.add_option("--trace", o.trace_path);
    app.add_option("--wav", o.wav_path);
    app.add_option("--data", o.data_dir);
    app.add_option("--start-at", o.start_at);
    app.add_option("--record", o.record_path);
    app.add_option("--record-size", raw.record_size);
    app.add_option("--record-rate", raw.record_rate);
    app.add_option("--window", raw.window_size);
    app.add_option("--audio-device", o.audio_device);
}

// The options that take one value: given twice, or with an empty value (an unset shell
// variable), the command line is a mistake rather than the option left out.
constexpr std::array<std::string_view, 11> single_value_options = {
    "--esc-at-frame", "--max-frames",  "--trace",       "--wav",    "--data",        "--start-at",
    "--record",       "--record-size", "--record-rate", "--window", "--audio-device"};

// Reads argv directly, before CLI11 sees it, so a repeated option gets this message and not one of
// the library's. --screenshot is not in the list because it may be repeated.
std::string repeated_or_empty_option(int argc, char** argv)
{
    for (const std::string_view name : single_value_options) {
        int seen = 0;
        for (int i = 1; i < argc; ++i) {
            const std::string_view arg = argv[i];
            if (arg == "--") break;
            // Counts "--wav FILE" and "--wav=FILE" alike. The character after the name has to be
            // "=", or "--record-size" would count as a second "--record".
            if (arg == name || (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=')) ++seen;
        }
        if (seen > 1) return std::string(name) + " is given " + std::to_string(seen) + " times; give it once";
        for (int i = 1; i < argc; ++i)
            if (std::string_view(argv[i]) == std::string(name) + "=")
                return std::string(name) + " needs a value, not an empty one";
    }
    return {};
}

// Runs after the parse and finds an empty value passed as an argument of its own, as in --wav "",
// which the scan of argv does not look for. Left alone, an empty path would read as the option not
// given, since later code tests the paths with empty().
std::string empty_value(const CLI::App& app)
{
    for (const std::string_view name : single_value_options) {
        // Looked up by name without throwing: a name in the list that add_options does not
        // register gives null and is passed over.
        const CLI::Option* option = app.get_option_no_throw(std::string(name));
        if (option && option->count() > 0)
            for (const std::string& value : option->results())
                if (value.empty()) return std::string(name) + " needs a value, not an empty one";
    }
    return {};
}

}  // namespace

std::vector<std::string> host_option_names()
{
    // Nothing is parsed here. `o` and `raw` exist because add_options needs variables to bind to.
    HostOptions o;
    RawOptions raw;
    CLI::App app{"vompa"};
    add_options(app, o, raw);
    std::vector<std::string> names;
    // get_lnames gives the long names without their dashes, so they are put back; the short "-h"
    // is left out and appears as "--help".
    for (const CLI::Option* option : app.get_options())
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    return names;
}

std::optional<HostOptions> parse_host_options(int argc, char** argv, std::string& error)
{
    HostOptions o;
    RawOptions raw;
    CLI::App app{"vompa"};
    add_options(app, o, raw);
    // Ahead of the parse, so that its message wins over whatever the library would report for the
    // same command line.
    if (error = repeated_or_empty_option(argc, argv); !error.empty()) return std::nullopt;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ExtrasError& e) {
        error = std::string("unknown option or argument: ") + e.what();
        // The search starts after the first colon, which is the one in our own prefix, and finds
        // the colon that ends the library's sentence. From "...: ... not expected: --foo" the part
        // " --foo" is kept with its space, giving "not an option of vompa: --foo".
        const auto colon = error.find(": ", error.find(':') + 1);
        if (colon != std::string::npos) error = "not an option of vompa:" + error.substr(colon + 1);
        return std::nullopt;
    } catch (const CLI::ParseError& e) {
        // "--max-frames: 1 required TEXT missing" and the like: name the option plainly.
        const std::string what = e.what();
        const auto colon = what.find(':');
        // Errors that do not begin with an option's name keep the library's own words.
        error = colon != std::string::npos && what.starts_with("--") ? what.substr(0, colon) + " needs a value" : what;
        return std::nullopt;
    }
    // Returned before the values are checked, so "--help --max-frames 0" still prints the help. A
    // repeated option or a parse error has already been refused above.
    if (o.help || o.version) return o;
    if (error = empty_value(app); !error.empty()) return std::nullopt;

    // Shared by the three retrace options; each copies it out right after its check has passed.
    std::int64_t n = 0;
    if (!raw.esc.empty()) {
        if (error = check_frame("--esc-at-frame", raw.esc, n); !error.empty()) return std::nullopt;
        o.esc_at_frame = n;
    }
    if (!raw.max_frames.empty()) {
        if (error = check_frame("--max-frames", raw.max_frames, n); !error.empty()) return std::nullopt;
        o.max_frames = n;
    }
    for (const std::string& s : raw.screenshots) {
        // The first colon divides the two, so a file name may hold more of them: "120:a:b.png" is
        // retrace 120 and the file "a:b.png". "120:" is refused here for its missing name, and
        // ":a.png" below for its empty number.
        const auto colon = s.find(':');
        if (colon == std::string::npos || colon + 1 == s.size()) {
            error = "--screenshot takes N:FILE.png, not \"" + s + "\"";
            return std::nullopt;
        }
        if (error = check_frame("--screenshot", s.substr(0, colon), n); !error.empty()) return std::nullopt;
        o.screenshots.push_back(Screenshot{n, s.substr(colon + 1)});
    }
    // The smallest recorded size is 2x2; 641x480 is refused for its odd width.
    if (!raw.record_size.empty() && !parse_size(raw.record_size, o.record_width, o.record_height, 2, true)) {
        error = "--record-size takes WxH with even sizes, for example 1440x1080, not \"" + raw.record_size + "\"";
        return std::nullopt;
    }
    // Asks whether the option was given, not whether the rate is nonzero, so that an explicit 0 is
    // refused and not taken for the default.
    if (app.count("--record-rate")) {
        if (raw.record_rate < 1 || raw.record_rate > 70) {
            error = "--record-rate takes frames per second from 1 to 70, not " + std::to_string(raw.record_rate);
            return std::nullopt;
        }
        // The range test above makes the narrowing to int lossless.
        o.record_rate = static_cast<int>(raw.record_rate);
    }
    // A window starts at 64x64 and may have odd sizes, as no encoder takes them from here.
    if (!raw.window_size.empty() && !parse_size(raw.window_size, o.window_width, o.window_height, 64, false)) {
        error = "--window takes WxH, for example 1280x960, not \"" + raw.window_size + "\"";
        return std::nullopt;
    }
    // Only tests that the moment can be read, with parse_start_at filling in `error`; `start_at`
    // itself stays the text as typed.
    if (!o.start_at.empty() && !parse_start_at(o.start_at, error)) return std::nullopt;
    if (error = check_combinations(o); !error.empty()) return std::nullopt;
    return o;
}

// Returns options only when there is something to run. Otherwise the output is already written and
// `exit_status` holds what the process should return: 0 after the help or version on stdout, 2
// after a mistake reported on stderr. Help wins when both --help and --version are given.
std::optional<HostOptions> read_command_line(int argc, char** argv, int& exit_status)
{
    std::string error;
    auto options = parse_host_options(argc, argv, error);
    exit_status = 0;
    if (!options) {
        std::fprintf(stderr, "vompa: %s\n(vompa --help lists the options)\n", error.c_str());
        exit_status = 2;
    } else if (options->help) {
        std::fputs(host_usage().c_str(), stdout);
    } else if (options->version) {
        std::printf("%s\n", host_version().c_str());
    } else {
        return options;
    }
    return std::nullopt;
}
