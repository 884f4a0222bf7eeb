// A tone through the whole sound path: a sample uploaded to the card, start_music and its
// timer interrupt, a voice set up by hand, the output written as a WAV file and read back.
#include <cmath>
#include <cstring>

#include "music/card_ports.h"
#include "support/wav.h"
#include "tests/music/card_fixture.h"

namespace {

constexpr std::uint32_t sample_address = 0x400;
constexpr int period_bytes = 32;

void card_address(std::uint8_t high_reg, std::uint32_t a)
{
    card_write_register16(high_reg, static_cast<std::uint16_t>(a >> 7));
    card_write_register16(static_cast<std::uint8_t>(high_reg + 1), static_cast<std::uint16_t>((a & 0x7F) << 9));
}

// One period of a triangle, peak 100, stored as the card's signed bytes, and one more
// byte so that interpolation at the loop's end meets the loop's start.
void upload_triangle()
{
    for (int i = 0; i <= period_bytes; ++i) {
        const int phase = i % period_bytes;
        const int value = phase < 16 ? -100 + phase * 200 / 16 : 100 - (phase - 16) * 200 / 16;
        card_write_register16(0x43, static_cast<std::uint16_t>(sample_address + static_cast<std::uint32_t>(i)));
        card_write_register8(0x44, 0);
        card_out(card_port::dram_data, static_cast<std::uint8_t>(value));
    }
}

struct Wav {
    std::uint32_t rate = 0;
    std::uint16_t channels = 0, bits = 0;
    std::vector<std::int16_t> samples;
};

std::uint32_t le(const std::string& s, std::size_t at, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<std::uint8_t>(s[at + static_cast<std::size_t>(i)]);
    return v;
}

bool read_wav(const std::string& path, Wav& wav)
{
    const std::string s = read_file(path);
    if (s.size() < 44 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0) return false;
    if (s.compare(36, 4, "data") != 0 || le(s, 20, 2) != 1) return false;
    wav.channels = static_cast<std::uint16_t>(le(s, 22, 2));
    wav.rate = le(s, 24, 4);
    wav.bits = static_cast<std::uint16_t>(le(s, 34, 2));
    const std::uint32_t bytes = le(s, 40, 4);
    if (bytes != s.size() - 44) return false;
    wav.samples.resize(bytes / 2);
    for (std::size_t i = 0; i < wav.samples.size(); ++i)
        wav.samples[i] = static_cast<std::int16_t>(le(s, 44 + 2 * i, 2));
    return true;
}

// Frequency of the left channel from its rising zero crossings, placed between frames.
double measured_frequency(const Wav& wav)
{
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = 2; i < wav.samples.size(); i += 2) {
        const double a = wav.samples[i - 2], b = wav.samples[i];
        if (a < 0 && b >= 0) {
            const double t = static_cast<double>(i / 2 - 1) + a / (a - b);
            if (first < 0) first = t;
            last = t;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * wav.rate / (last - first) : 0.0;
}

TEST_F(CardTest, HandWrittenToneThroughTheTimerAndTheWavFile)
{
    boot_with_card("240,1,1,5");
    reset_card();
    upload_triangle();
    start_music();

    constexpr std::uint16_t frequency = 194;
    card_select_voice(4);  // beside the four the player drives
    card_write_register8(0x00, 3);
    card_address(0x0A, sample_address);
    card_address(0x02, sample_address);
    card_address(0x04, sample_address + period_bytes);
    card_write_register16(0x01, frequency);
    card_write_register16(0x09, 0xF880);
    card_write_register8(0x0C, 7);
    card_write_register8(0x00, 8);

    const ScratchFolder scratch;
    const std::string path = scratch.path() + "/tone.wav";
    WavWriter writer;
    ASSERT_TRUE(writer.open(path, pc::machine().gf1->rate_hz()));
    BusRecorder bus;
    std::vector<std::int16_t> chunk;
    pc::machine().gf1->render_to(pc::machine().now);
    pc::machine().gf1->take_output(chunk);  // what came before the voice was set up
    chunk.clear();
    const pc::Time start = pc::machine().now;
    for (int i = 0; i < 100; ++i) {
        run_for(0.02);
        pc::machine().gf1->render_to(pc::machine().now);
        chunk.clear();
        pc::machine().gf1->take_output(chunk);
        writer.write(chunk);
    }
    ASSERT_TRUE(writer.close());

    Wav wav;
    ASSERT_TRUE(read_wav(path, wav));
    EXPECT_EQ(wav.rate, 44100u);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.bits, 16);
    const double seconds = static_cast<double>(pc::machine().now - start) / static_cast<double>(pc::master_hz);
    EXPECT_NEAR(static_cast<double>(wav.samples.size() / 2), seconds * 44100, 1.0);
    // 194 / 1024 of a byte a frame through a 32-byte period.
    const double expected = frequency / 1024.0 * 44100.0 / period_bytes;
    EXPECT_NEAR(measured_frequency(wav), expected, 0.05);
    int left = 0, right = 0;
    for (std::size_t i = 0; i < wav.samples.size(); i += 2) {
        left = std::max(left, std::abs(static_cast<int>(wav.samples[i])));
        right = std::max(right, std::abs(static_cast<int>(wav.samples[i + 1])));
    }
    // Peak 100/128 of full scale, halved for headroom, about -2.3 dB of volume and -3 dB of
    // pan: roughly a fifth of full scale on each side.
    EXPECT_NEAR(left, 0.21 * 32768, 0.03 * 32768);
    EXPECT_NEAR(right, 0.21 * 32768, 0.03 * 32768);

    const std::vector<pc::Time> ticks = acknowledgements(bus.accesses, 0x240);
    ASSERT_GE(ticks.size(), 99u);
    const double mean_ms = static_cast<double>(ticks.back() - ticks.front()) / static_cast<double>(ticks.size() - 1) /
                           static_cast<double>(pc::master_hz) * 1000.0;
    EXPECT_NEAR(mean_ms, 19.84, 0.001);
}

TEST(Program, WavOptionWritesTheCardsOutputAtItsRate)
{
    const ScratchFolder scratch = show_folder();
    const std::string& dir = scratch.path();
    std::string output;
    const int status = run_command(
        "cd " + dir + " && ULTRASND=240,1,1,5 " VOMPA_BINARY " --headless --max-frames 140 --wav out.wav 2>/dev/null",
        output);
    EXPECT_EQ(status, 3);
    Wav wav;
    ASSERT_TRUE(read_wav(dir + "/out.wav", wav));
    EXPECT_EQ(wav.rate, 44100u);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.bits, 16);
    // Up to the 140th retrace at 70.086 frames a second, within a frame.
    EXPECT_NEAR(static_cast<double>(wav.samples.size() / 2), 140 / 70.0863 * 44100, 44100 / 70.0);
}

}  // namespace
