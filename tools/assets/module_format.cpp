#include "tools/assets/module_format.h"

#include <algorithm>
#include <stdexcept>

namespace {

void put_word(Bytes& out, std::size_t at, std::uint32_t value)
{
    if (value > 0xFFFF) throw std::runtime_error("module: word out of range");
    out[at] = static_cast<std::uint8_t>(value >> 8);
    out[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

void put_text(Bytes& out, std::size_t at, const std::string& text, std::size_t width)
{
    if (text.size() > width) throw std::runtime_error("module: name too long: " + text);
    for (std::size_t i = 0; i < text.size(); ++i) out[at + i] = static_cast<std::uint8_t>(text[i]);
}

}  // namespace

Bytes write_module(const Module& module)
{
    if (module.samples.size() > module_sample_slots) throw std::runtime_error("module: too many samples");
    if (module.order.empty() || module.order.size() > 128) throw std::runtime_error("module: bad order length");
    if (module.restart_position >= module.order.size()) throw std::runtime_error("module: restart beyond the song");

    Bytes out(1084, 0);
    put_text(out, 0, module.title, 20);
    for (std::size_t i = 0; i < module.samples.size(); ++i) {
        const ModuleSample& s = module.samples[i];
        const std::size_t record = 20 + 30 * i;
        if (s.data.size() % 2 != 0 || s.loop_start % 2 != 0 || s.loop_length % 2 != 0)
            throw std::runtime_error("module: odd sample size in " + s.name);
        if (s.loop_length > 2 && s.loop_start + s.loop_length > s.data.size())
            throw std::runtime_error("module: loop beyond the end of " + s.name);
        if (s.volume > 64 || s.finetune > 15) throw std::runtime_error("module: bad volume or finetune in " + s.name);
        put_text(out, record, s.name, 22);
        put_word(out, record + 22, static_cast<std::uint32_t>(s.data.size() / 2));
        out[record + 24] = s.finetune;
        out[record + 25] = s.volume;
        const bool looped = s.loop_length > 2;
        put_word(out, record + 26, looped ? s.loop_start / 2 : 0);
        put_word(out, record + 28, looped ? s.loop_length / 2 : 1);
    }
    for (std::size_t i = module.samples.size(); i < module_sample_slots; ++i) put_word(out, 20 + 30 * i + 28, 1);

    std::uint8_t highest = 0;
    out[950] = static_cast<std::uint8_t>(module.order.size());
    out[951] = module.restart_position;
    for (std::size_t i = 0; i < module.order.size(); ++i) {
        if (module.order[i] >= module.patterns.size())
            throw std::runtime_error("module: order names a missing pattern");
        out[952 + i] = module.order[i];
        highest = std::max(highest, module.order[i]);
    }
    if (highest + 1u != module.patterns.size()) throw std::runtime_error("module: patterns that the order never names");
    out[1080] = 'M';
    out[1081] = '.';
    out[1082] = 'K';
    out[1083] = '.';

    for (const ModulePattern& pattern : module.patterns)
        for (const auto& row : pattern)
            for (const ModuleCell& cell : row) {
                if (cell.period > 0xFFF || cell.sample > module_sample_slots || cell.effect > 15)
                    throw std::runtime_error("module: cell out of range");
                out.push_back(static_cast<std::uint8_t>((cell.sample & 0xF0) | (cell.period >> 8)));
                out.push_back(static_cast<std::uint8_t>(cell.period & 0xFF));
                out.push_back(static_cast<std::uint8_t>(((cell.sample & 0x0F) << 4) | cell.effect));
                out.push_back(cell.param);
            }
    for (const ModuleSample& s : module.samples)
        for (const std::int8_t v : s.data) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}
