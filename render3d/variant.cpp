#include "render3d/variant.h"

#include <cstring>

#include "core/textures.h"
#include "render3d/renderer.h"
#include "show/platform.h"
#include "show/show_main.h"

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

std::uint8_t* target_frame_buffer = nullptr;
std::uint8_t* env_texture = nullptr;

void reset_variant_state()
{
    // The flat variant always draws its one object; the textured variant's script is the
    // figure's from the start (no scene sets it).
    textured_variant = make_variant(VariantKind::textured, 460, 2799, 4, 2241, 2000);
    textured_variant.motion.script_pointer = script_d.data();
    flat_variant = make_variant(VariantKind::flat, 470, 1996, 1, 600, 600);
    flat_variant.object_table[0] = &mesh_ef;
    flat_variant.object_count = 1;
    target_frame_buffer = nullptr;
    env_texture = nullptr;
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

void prepare_textured_renderer()
{
    build_perspective_table(textured_variant);
    env_texture = align_to_64k(high_alloc_or_exit(131072));
    // The filler reads rows and columns 0..127 only: the lower right quarter of texture_b.
    for (std::uint32_t i = 0; i < 65536; ++i) env_texture[i] = texture_b[(i + 0x8080) & 0xFFFF];
}

void prepare_flat_renderer()
{
    // 600 spare bytes before the frame and 1404 after it; the filler's row 200 lands there.
    std::uint8_t* block = high_alloc_or_exit(66004);
    target_frame_buffer = block + 600;
    std::memset(target_frame_buffer, 0, 64000);
    build_perspective_table(flat_variant);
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
