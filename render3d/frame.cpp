#include "core/frame_timer.h"
#include "render3d/renderer.h"

namespace {
void begin_frame(RendererVariant& v, MeshObject& object)
{
    v.motion.current = object.position;
    v.rotation_order = object.axis_order;
    build_rotation_matrix(v, object);
}
}  // namespace

void render_textured_frame(bool draw)
{
    RendererVariant& v = textured_variant;
    v.visible_count = 0;
    v.directory_cursor = 0;
    const std::uint32_t count = v.object_count < v.object_slots ? v.object_count : v.object_slots;
    for (std::uint32_t slot = 0; slot < count; ++slot) {
        MeshObject& object = *v.object_table[slot];
        begin_frame(v, object);
        if (!draw) continue;
        transform_vertices(v, object);
        compute_vertex_texcoords(v, object);
        if (object.face_count != 0) collect_faces(v, object);
    }
    if (v.visible_count != 0) sort_faces(v);
    if (draw) draw_textured_faces(v);

    // Motion runs after the drawing, one round per display frame that has passed.
    for (std::uint32_t ticks = frame_timer.frame_ticks.exchange(0); ticks != 0; --ticks) {
        for (std::uint32_t slot = 0; slot < count; ++slot) step_motion(v.motion, *v.object_table[slot]);
        if (motion_hooks.scene_step_hook) motion_hooks.scene_step_hook();
    }
}

void render_flat_frame(bool draw)
{
    RendererVariant& v = flat_variant;
    v.visible_count = 0;
    v.directory_cursor = 0;
    MeshObject& object = *v.object_table[0];
    begin_frame(v, object);
    if (draw) {
        compute_face_shades(v, object);
        transform_vertices(v, object);
        collect_faces(v, object);
        if (v.visible_count != 0) {
            sort_faces(v);
            draw_flat_faces(v);
        }
    }
    for (std::uint32_t ticks = frame_timer.frame_ticks.exchange(0); ticks != 0; --ticks) step_motion(v.motion, object);
}
