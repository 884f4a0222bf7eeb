#include "effects/logo_parts.h"

#include <algorithm>

#include "render3d/renderer.h"

void begin_logo_part(const std::uint8_t* script)
{
    RendererVariant& v = flat_variant;
    v.motion.script_pointer = script;
    reset_motion(v.motion);
    v.directory_cursor = 0;
    allocate_object_buffers(v, builtin_meshes.mesh_ef);
    step_motion(v.motion, builtin_meshes.mesh_ef);
}

RowSpan rows_of_either(RowSpan a, RowSpan b)
{
    if (a.end <= a.first) a = b;
    if (b.end <= b.first) b = a;
    return {std::max(std::min(a.first, b.first), all_frame_rows.first),
            std::min(std::max(a.end, b.end), all_frame_rows.end)};
}
