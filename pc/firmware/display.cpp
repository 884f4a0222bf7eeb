// Which retraces' pictures anybody looks at: a run served from a later retrace has the
// show's earlier pictures made for nobody.
#include <algorithm>

#include "pc/firmware/firmware.h"
#include "pc/machine.h"
#include "platform/platform.h"

namespace pc {

void set_first_seen_retrace(std::int64_t retrace) { machine().firmware.first_seen_retrace = retrace; }

}  // namespace pc

std::uint32_t unseen_retraces()
{
    // Retrace retraces_seen has begun; the next is retraces_seen + 1.
    const std::int64_t unseen = pc::machine().firmware.first_seen_retrace - pc::machine().retraces_seen - 1;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(unseen, 0, UINT32_MAX));
}
