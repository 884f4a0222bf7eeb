#include "tests/support/module_builder.h"

#include <algorithm>
#include <fstream>

ModuleBuilder::ModuleBuilder() : header(1084, 0), patterns_(1, std::vector<std::uint8_t>(1024, 0))
{
    header[950] = 1;
    header[1080] = 'M';
    header[1081] = '.';
    header[1082] = 'K';
    header[1083] = '.';
}

ModuleBuilder& ModuleBuilder::song(std::vector<std::uint8_t> orders, std::uint8_t length, std::uint8_t restart)
{
    header[950] = length;
    header[951] = restart;
    for (std::size_t i = 0; i < 128; ++i) header[952 + i] = i < orders.size() ? orders[i] : 0;
    return *this;
}

ModuleBuilder& ModuleBuilder::sample(int number, TestSample s)
{
    const std::size_t at = 20 + 30 * static_cast<std::size_t>(number - 1);
    header[at + 22] = static_cast<std::uint8_t>(s.words >> 8);
    header[at + 23] = static_cast<std::uint8_t>(s.words);
    header[at + 24] = s.finetune;
    header[at + 25] = s.volume;
    header[at + 26] = static_cast<std::uint8_t>(s.loop_start_words >> 8);
    header[at + 27] = static_cast<std::uint8_t>(s.loop_start_words);
    header[at + 28] = static_cast<std::uint8_t>(s.loop_length_words >> 8);
    header[at + 29] = static_cast<std::uint8_t>(s.loop_length_words);
    return *this;
}

ModuleBuilder& ModuleBuilder::cell(int pattern, int row, int channel, std::uint16_t period, std::uint8_t sample,
                                   std::uint8_t effect, std::uint8_t param)
{
    if (patterns_.size() <= static_cast<std::size_t>(pattern))
        patterns_.resize(static_cast<std::size_t>(pattern) + 1, std::vector<std::uint8_t>(1024, 0));
    std::uint8_t* c = &patterns_[static_cast<std::size_t>(pattern)][static_cast<std::size_t>(row * 16 + channel * 4)];
    c[0] = static_cast<std::uint8_t>((sample & 0xF0) | (period >> 8 & 0x0F));
    c[1] = static_cast<std::uint8_t>(period);
    c[2] = static_cast<std::uint8_t>((sample & 0x0F) << 4 | (effect & 0x0F));
    c[3] = param;
    return *this;
}

std::vector<std::uint8_t> ModuleBuilder::bytes() const
{
    std::vector<std::uint8_t> file = header;
    std::size_t stored = 0;
    for (std::size_t i = 952; i < 1080; ++i) stored = std::max<std::size_t>(stored, header[i] + 1u);
    for (std::size_t p = 0; p < stored; ++p) {
        if (p < patterns_.size()) file.insert(file.end(), patterns_[p].begin(), patterns_[p].end());
        else file.insert(file.end(), 1024, 0);
    }
    for (int n = 1; n <= 31; ++n) {
        const std::size_t at = 20 + 30 * static_cast<std::size_t>(n - 1);
        const std::uint32_t length = 2u * (header[at + 22] << 8 | header[at + 23]);
        for (std::uint32_t i = 0; i < length; ++i) file.push_back(sample_byte(n, i));
    }
    return file;
}

ModuleBuilder with_samples()
{
    ModuleBuilder m;
    m.sample(1, {.words = 1000, .volume = 40});
    m.sample(2, {.words = 500, .volume = 64, .loop_start_words = 100, .loop_length_words = 200});
    m.sample(3, {.words = 0, .volume = 30});
    m.sample(4, {.words = 100, .finetune = 8, .volume = 10});
    return m;
}

std::uint8_t sample_byte(int number, std::uint32_t i)
{
    return static_cast<std::uint8_t>(number * 37 + i * 7 + (i >> 8));
}

bool write_module_file(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}
