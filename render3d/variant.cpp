#include "render3d/variant.h"

#include "core/memory.h"
#include "render3d/motion_scripts.h"

namespace {
RendererVariant make_variant(VariantKind kind, std::int32_t aspect, std::uint32_t limit, std::uint32_t slots,
                             std::uint32_t directory, std::uint32_t visible)
{
    RendererVariant v{};
    v.kind = kind;
    v.aspect = aspect;
    v.perspective_limit = limit;
    v.object_slots = slots;
    v.directory_capacity = directory;
    v.visible_capacity = visible;
    return v;
}
}  // namespace

RendererVariant textured_variant{};
RendererVariant flat_variant{};

void reset_variant_state()
{
    // The flat variant always draws its one object; the textured variant's script is the
    // figure's from the start (no part sets it).
    textured_variant = make_variant(VariantKind::textured, 460, 2799, 4, 2241, 2000);
    textured_variant.motion.script_pointer = script_d.data();
    flat_variant = make_variant(VariantKind::flat, 470, 1996, 1, 600, 600);
    flat_variant.object_table[0] = &builtin_meshes.mesh_ef;
    flat_variant.object_count = 1;
}

namespace {
// The program starts with the variants as the reset makes them.
const bool variants_ready = (reset_variant_state(), true);
}  // namespace

void build_perspective_table(RendererVariant& v)
{
    v.perspective_table[0] = 0;
    for (std::uint32_t z = 1; z <= v.perspective_limit; ++z)
        v.perspective_table[z] = static_cast<std::int32_t>(13107200u / z);
}

void allocate_object_buffers(RendererVariant& v, MeshObject& object)
{
    const bool textured = v.kind == VariantKind::textured;
    object.face_normals = high_alloc_or_exit(6 * object.face_count);
    object.vertex_normals = high_alloc_or_exit(6 * object.vertex_count);
    object.projected_vertices = high_alloc_or_exit(6 * object.vertex_count);
    object.shade_bytes = high_alloc_or_exit(6 * (textured ? object.vertex_count : object.face_count));
    const std::uint32_t record_size = textured ? textured_face_record_size : flat_face_record_size;
    for (std::uint32_t f = 0; f < object.face_count; ++f) {
        std::uint8_t* record = high_alloc_or_exit(record_size);
        if (v.directory_cursor < v.directory_capacity) v.face_directory[v.directory_cursor++] = record;
    }
    v.directory_used = v.directory_cursor;
}
