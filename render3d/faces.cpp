#include "render3d/fillers.h"
#include "render3d/pool_access.h"
#include "render3d/variant.h"

namespace {

// Bits 8..15 of a 32-bit sum as a signed byte.
std::int8_t shade_byte(std::int32_t sum) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(sum >> 8)); }

std::int32_t dot_half_row(const std::array<std::int32_t, 3>& row, Vector16 n)
{
    return (row[0] >> 1) * n.x + (row[1] >> 1) * n.y + (row[2] >> 1) * n.z;
}

}  // namespace

void compute_vertex_texcoords(const RendererVariant& v, MeshObject& object)
{
    for (std::uint32_t i = 0; i < object.vertex_count; ++i) {
        const auto n = load_at<Vector16>(object.vertex_normals + 6 * i);
        object.shade_bytes[2 * i] = static_cast<std::uint8_t>(shade_byte(dot_half_row(v.normal_matrix[0], n)));
        object.shade_bytes[2 * i + 1] = static_cast<std::uint8_t>(shade_byte(dot_half_row(v.normal_matrix[1], n)));
    }
}

void compute_face_shades(const RendererVariant& v, MeshObject& object)
{
    for (std::uint32_t f = 0; f < object.face_count; ++f) {
        const auto n = load_at<Vector16>(object.face_normals + 6 * f);
        object.shade_bytes[2 * f] = static_cast<std::uint8_t>(shade_byte(dot_half_row(v.normal_matrix[2], n)));
    }
}

void collect_faces(RendererVariant& v, const MeshObject& object)
{
    const bool textured = v.kind == VariantKind::textured;
    // Faces beyond the lists' room are dropped rather than written past them.
    const std::uint32_t room = v.visible_capacity < v.directory_used ? v.visible_capacity : v.directory_used;
    const std::uint16_t* faces = object.face_list;
    for (std::uint32_t f = 0; f < object.face_count && v.visible_count < room; ++f) {
        const std::uint16_t i0 = faces[3 * f], i1 = faces[3 * f + 1], i2 = faces[3 * f + 2];
        if (i0 >= object.vertex_count || i1 >= object.vertex_count || i2 >= object.vertex_count) continue;
        const auto p0 = load_at<ProjectedVertex>(object.projected_vertices + 6 * i0);
        const auto p1 = load_at<ProjectedVertex>(object.projected_vertices + 6 * i1);
        const auto p2 = load_at<ProjectedVertex>(object.projected_vertices + 6 * i2);

        // Far faces get small keys: the complement of a quarter of the depth sum.
        const std::int32_t depth_sum = p0.depth + p1.depth + p2.depth;
        v.sort_keys[v.visible_count] = ~(static_cast<std::uint32_t>(depth_sum) >> 2);

        const std::uint32_t t = static_cast<std::uint32_t>(p2.x - p0.x) * static_cast<std::uint32_t>(p1.y - p0.y) -
                                static_cast<std::uint32_t>(p1.x - p0.x) * static_cast<std::uint32_t>(p2.y - p0.y);
        if (static_cast<std::int32_t>(t) < 0) continue;  // turned away

        std::uint8_t* record = v.face_directory[v.visible_count];
        store_at(record + face_record_vertex, pack_vertex(p0.x, p0.y));
        store_at(record + face_record_vertex + 4, pack_vertex(p1.x, p1.y));
        store_at(record + face_record_vertex + 8, pack_vertex(p2.x, p2.y));
        if (textured) {
            const std::uint16_t corners[3] = {i0, i1, i2};
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t u = (object.shade_bytes[2 * corners[k]] + 128u) & 255u;
                const std::uint32_t w = (object.shade_bytes[2 * corners[k] + 1] + 128u) & 255u;
                store_at(record + face_record_texture + 4 * k, u | (w << 16));
            }
        } else {
            const auto s = static_cast<std::int8_t>(object.shade_bytes[2 * f]);
            const auto colour = static_cast<std::uint16_t>(((s >> 2) - 10) & 31);
            store_at(record + face_record_colour, colour);
        }
        ++v.visible_count;
    }
}

void sort_faces(RendererVariant& v)
{
    const std::uint32_t n = v.visible_count;
    for (int shift = 0; shift < 16; shift += 8) {
        v.counters.fill(0);
        for (std::uint32_t j = 0; j < n; ++j) ++v.counters[(v.sort_keys[j] >> shift) & 0xFF];
        for (int b = 1; b < 256; ++b) v.counters[b] += v.counters[b - 1];
        for (std::uint32_t j = n; j-- > 0;) {
            const std::uint32_t slot = --v.counters[(v.sort_keys[j] >> shift) & 0xFF];
            v.scratch_keys[slot] = v.sort_keys[j];
            v.scratch_entries[slot] = v.face_directory[j];
        }
        for (std::uint32_t j = 0; j < n; ++j) {
            v.sort_keys[j] = v.scratch_keys[j];
            v.face_directory[j] = v.scratch_entries[j];
        }
    }
}

void draw_textured_faces(const RendererVariant& v)
{
    for (std::uint32_t j = 0; j < v.visible_count; ++j) {
        const std::uint8_t* r = v.face_directory[j];
        std::array<TexturedCorner, 3> corners{};
        for (int k = 0; k < 3; ++k) {
            const auto texture = load_at<std::uint32_t>(r + face_record_texture + 4 * k);
            corners[k] = {load_at<std::uint32_t>(r + face_record_vertex + 4 * k),
                          static_cast<std::uint16_t>((texture & 0xFF) * 128),
                          static_cast<std::uint16_t>(((texture >> 16) & 0xFF) * 128)};
        }
        fill_textured_triangle(corners[0], corners[1], corners[2]);
    }
}

void draw_flat_faces(const RendererVariant& v)
{
    for (std::uint32_t j = 0; j < v.visible_count; ++j) {
        const std::uint8_t* r = v.face_directory[j];
        fill_flat_triangle(load_at<std::uint32_t>(r + face_record_vertex), load_at<std::uint32_t>(r + face_record_vertex + 4),
                           load_at<std::uint32_t>(r + face_record_vertex + 8),
                           static_cast<std::uint8_t>(load_at<std::uint16_t>(r + face_record_colour)));
    }
}
