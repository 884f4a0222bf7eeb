#include "fuzz/port_script.h"

#include <algorithm>

namespace fuzz {

std::vector<std::uint8_t> script_from_accesses(const std::vector<pc::BusAccess>& accesses,
                                               const std::vector<std::uint16_t>& ports, bool card)
{
    const pc::Time unit = card ? card_wait_unit : pc_wait_unit;
    const std::uint8_t wait = card ? card_op::wait : pc_op::wait;
    std::vector<std::uint8_t> script;
    pc::Time last = accesses.empty() ? 0 : accesses.front().time;
    const pc::BusAccess* previous = nullptr;
    int same_reads = 0;
    for (const pc::BusAccess& a : accesses) {
        const auto at = std::find(ports.begin(), ports.end(), a.port);
        if (at == ports.end()) continue;
        // A polling loop: two of its reads stand for all, the waits keep its time.
        same_reads = !a.write && previous && !previous->write && previous->port == a.port ? same_reads + 1 : 0;
        previous = &a;
        if (same_reads >= 2) continue;
        for (pc::Time gap = (a.time - last) / unit; gap > 0;) {
            const auto n = static_cast<std::uint8_t>(std::min<pc::Time>(gap, 256) - 1);
            script.insert(script.end(), {wait, n});
            gap -= n + 1;
        }
        last = a.time;
        const auto index = static_cast<std::uint8_t>(at - ports.begin());
        if (!a.write)
            script.insert(script.end(), {card ? (a.word ? card_op::read_word : card_op::read) : pc_op::read, index});
        else if (card && a.word)
            script.insert(script.end(), {card_op::write_word, index, static_cast<std::uint8_t>(a.value),
                                         static_cast<std::uint8_t>(a.value >> 8)});
        else
            script.insert(script.end(),
                          {card ? card_op::write : pc_op::write, index, static_cast<std::uint8_t>(a.value)});
    }
    return script;
}

}  // namespace fuzz
