#include <bit>
#include <cstddef>
#include <cstring>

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

// A vertex of the projected list with its packed screen position, read as two words. Read
// as a 6-byte record, or packed again from its halves, the compiler assembles the values
// in memory and reads them back in pieces of other sizes, which stalls the processor's
// store forwarding on every face.
struct FaceCorner {
    std::int16_t x, y, depth;
    std::uint32_t packed;  // as pack_vertex(x, y)
};

FaceCorner face_corner(const std::uint8_t* projected_vertices, std::uint32_t i)
{
    const std::uint8_t* p = projected_vertices + 6 * i;
    // In memory x then y: the little-endian word y:x, turned by 16 bits, is x:y.
    static_assert(std::endian::native == std::endian::little && offsetof(ProjectedVertex, y) == 2);
    const auto xy = load_at<std::uint32_t>(p);
    return {static_cast<std::int16_t>(xy & 0xFFFF), static_cast<std::int16_t>(xy >> 16), load_at<std::int16_t>(p + 4),
            std::rotl(xy, 16)};
}

// A face record's corner k. Built as one word in registers for the same reason: the corner
// is passed in a register, and writing its fields to memory to read it back whole stalls.
TexturedCorner textured_corner(const std::uint8_t* record, int k)
{
    // U (byte 0) and V (byte 2) times 128 land in the corner's u and v with one shift.
    const auto texture = load_at<std::uint32_t>(record + face_record_texture + 4 * k);
    const std::uint64_t word =
        load_at<std::uint32_t>(record + face_record_vertex + 4 * k) | std::uint64_t{texture & 0x00FF00FFu} << (32 + 7);
    static_assert(sizeof(TexturedCorner) == 8 && offsetof(TexturedCorner, u) == 4 && offsetof(TexturedCorner, v) == 6);
    static_assert(std::endian::native == std::endian::little);
    TexturedCorner corner;
    std::memcpy(&corner, &word, sizeof corner);
    return corner;
}

}  // namespace

// The matrix entries and the object's fields are copied into locals: the shade bytes are
// stored byte-wise, and such stores could change them as far as the compiler knows. The
// normal is read as a word and a half-word, the two shade bytes stored as one half-word:
// a normal copied out whole and read back in its fields, or bytes stored one by one,
// cost a store and a load more for every vertex.
void compute_vertex_texcoords(const RendererVariant& v, MeshObject& object)
{
    const std::int32_t u0 = v.normal_matrix[0][0] >> 1, u1 = v.normal_matrix[0][1] >> 1,
                       u2 = v.normal_matrix[0][2] >> 1;
    const std::int32_t v0 = v.normal_matrix[1][0] >> 1, v1 = v.normal_matrix[1][1] >> 1,
                       v2 = v.normal_matrix[1][2] >> 1;
    const std::uint8_t* const normals = object.vertex_normals;
    std::uint8_t* const shades = object.shade_bytes;
    const std::uint32_t count = object.vertex_count;
    static_assert(std::endian::native == std::endian::little && offsetof(Vector16, y) == 2 &&
                  offsetof(Vector16, z) == 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* const n = normals + 6 * i;
        const auto xy = load_at<std::uint32_t>(n);
        const std::int32_t nx = static_cast<std::int16_t>(xy & 0xFFFF), ny = static_cast<std::int16_t>(xy >> 16),
                           nz = load_at<std::int16_t>(n + 4);
        const auto u = static_cast<std::uint8_t>(shade_byte(u0 * nx + u1 * ny + u2 * nz));
        const auto w = static_cast<std::uint8_t>(shade_byte(v0 * nx + v1 * ny + v2 * nz));
        store_at(shades + 2 * i, static_cast<std::uint16_t>(u | (w << 8)));
    }
}

void compute_face_shades(const RendererVariant& v, MeshObject& object)
{
    const std::array<std::int32_t, 3> row = v.normal_matrix[2];
    const std::uint8_t* const normals = object.face_normals;
    std::uint8_t* const shades = object.shade_bytes;
    const std::uint32_t count = object.face_count;
    for (std::uint32_t f = 0; f < count; ++f) {
        const auto n = load_at<Vector16>(normals + 6 * f);
        shades[2 * f] = static_cast<std::uint8_t>(shade_byte(dot_half_row(row, n)));
    }
}

void collect_faces(RendererVariant& v, const MeshObject& object)
{
    const bool textured = v.kind == VariantKind::textured;
    // Faces beyond the lists' room are dropped rather than written past them.
    const std::uint32_t room = v.visible_capacity < v.directory_used ? v.visible_capacity : v.directory_used;
    const std::uint16_t* faces = object.face_list;
    const std::uint32_t vertices = object.vertex_count;
    const std::uint8_t* const shades = object.shade_bytes;
    const std::uint8_t* const projected = object.projected_vertices;
    // The count lives in a local: the records are written byte-wise, and such stores could
    // change the variant's fields as far as the compiler knows, which would then be read
    // again for every face.
    std::uint32_t count = v.visible_count;
    for (std::uint32_t f = 0; f < object.face_count && count < room; ++f) {
        const std::uint16_t i0 = faces[3 * f], i1 = faces[3 * f + 1], i2 = faces[3 * f + 2];
        if (i0 >= vertices || i1 >= vertices || i2 >= vertices) continue;
        const FaceCorner p0 = face_corner(projected, i0), p1 = face_corner(projected, i1),
                         p2 = face_corner(projected, i2);

        // Far faces get small keys: the complement of a quarter of the depth sum.
        const std::int32_t depth_sum = p0.depth + p1.depth + p2.depth;
        v.sort_keys[count] = ~(static_cast<std::uint32_t>(depth_sum) >> 2);

        // Every face is written into the next free record; only one that faces the viewer
        // is counted, so that the next face overwrites a turned-away one. Which faces turn
        // away is as good as random, and a branch on it would often be mispredicted.
        const std::uint32_t t = static_cast<std::uint32_t>(p2.x - p0.x) * static_cast<std::uint32_t>(p1.y - p0.y) -
                                static_cast<std::uint32_t>(p1.x - p0.x) * static_cast<std::uint32_t>(p2.y - p0.y);
        const bool facing = static_cast<std::int32_t>(t) >= 0;

        std::uint8_t* record = v.face_directory[count];
        store_at(record + face_record_vertex, p0.packed);
        store_at(record + face_record_vertex + 4, p1.packed);
        store_at(record + face_record_vertex + 8, p2.packed);
        if (textured) {
            // The vertex's (u, v) bytes read as one half-word: adding 128 to a byte flips
            // its top bit, and the second byte then moves up to byte 2.
            auto texture_word = [shades](std::uint32_t i) {
                const std::uint32_t pair = load_at<std::uint16_t>(shades + 2 * i) ^ 0x8080u;
                return (pair | (pair << 8)) & 0x00FF00FFu;
            };
            store_at(record + face_record_texture, texture_word(i0));
            store_at(record + face_record_texture + 4, texture_word(i1));
            store_at(record + face_record_texture + 8, texture_word(i2));
        } else {
            const auto s = static_cast<std::int8_t>(shades[2 * f]);
            const auto colour = static_cast<std::uint16_t>(((s >> 2) - 10) & 31);
            store_at(record + face_record_colour, colour);
        }
        count += facing ? 1 : 0;
    }
    v.visible_count = count;
}

// One stable counting pass on the key byte at `shift`, from one pair of lists to the other.
void sort_pass(std::array<std::uint32_t, 256>& counters, const std::uint32_t* keys, std::uint8_t* const* entries,
               std::uint32_t* sorted_keys, std::uint8_t** sorted_entries, std::uint32_t n, int shift)
{
    counters.fill(0);
    for (std::uint32_t j = 0; j < n; ++j) ++counters[(keys[j] >> shift) & 0xFF];
    for (int b = 1; b < 256; ++b) counters[b] += counters[b - 1];
    for (std::uint32_t j = n; j-- > 0;) {
        const std::uint32_t slot = --counters[(keys[j] >> shift) & 0xFF];
        sorted_keys[slot] = keys[j];
        sorted_entries[slot] = entries[j];
    }
}

void sort_faces(RendererVariant& v)
{
    // The low byte's pass into the scratch lists, the high byte's back: no copying back.
    const std::uint32_t n = v.visible_count;
    sort_pass(v.counters, v.sort_keys.data(), v.face_directory.data(), v.scratch_keys.data(), v.scratch_entries.data(),
              n, 0);
    sort_pass(v.counters, v.scratch_keys.data(), v.scratch_entries.data(), v.sort_keys.data(), v.face_directory.data(),
              n, 8);
}

void draw_textured_faces(const RendererVariant& v)
{
    // The next face's record is read before the current face is drawn: the records lie
    // scattered, and the read then overlaps the drawing instead of delaying the next set-up.
    const std::uint32_t n = v.visible_count;
    if (n == 0) return;
    std::uint8_t* const* const directory = v.face_directory.data();
    const std::uint8_t* r = directory[0];
    TexturedCorner a = textured_corner(r, 0), b = textured_corner(r, 1), c = textured_corner(r, 2);
    for (std::uint32_t j = 1; j < n; ++j) {
        r = directory[j];
        const TexturedCorner next_a = textured_corner(r, 0), next_b = textured_corner(r, 1),
                             next_c = textured_corner(r, 2);
        fill_textured_triangle(a, b, c);
        a = next_a;
        b = next_b;
        c = next_c;
    }
    fill_textured_triangle(a, b, c);
}

void draw_flat_faces(const RendererVariant& v)
{
    for (std::uint32_t j = 0; j < v.visible_count; ++j) {
        const std::uint8_t* r = v.face_directory[j];
        fill_flat_triangle(load_at<std::uint32_t>(r + face_record_vertex),
                           load_at<std::uint32_t>(r + face_record_vertex + 4),
                           load_at<std::uint32_t>(r + face_record_vertex + 8),
                           static_cast<std::uint8_t>(load_at<std::uint16_t>(r + face_record_colour)));
    }
}
