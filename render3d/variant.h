// The state of one renderer variant. The textured and the flat variant share this design
// but each has its own instance: its own objects, tables, face lists and motion state.
#pragma once

#include <array>
#include <cstdint>

#include "render3d/mesh.h"
#include "render3d/motion.h"

// Rotation matrices with a 9-bit fraction (512 = 1.0), row-major.
using Matrix3 = std::array<std::array<std::int32_t, 3>, 3>;

enum class VariantKind { textured, flat };

// Largest capacities of either variant; each variant's own limits are in its fields.
constexpr std::uint32_t max_object_slots = 4;
constexpr std::uint32_t max_directory_entries = 2241;
constexpr std::uint32_t max_visible_faces = 2000;
constexpr std::uint32_t max_perspective_depth = 2799;

// FaceRecord layout (bytes): packed vertices at 0, 4, 8; textured: texture words at 12,
// 16, 20; flat: colour word at 12.
constexpr std::uint32_t face_record_vertex = 0;
constexpr std::uint32_t face_record_texture = 12;
constexpr std::uint32_t face_record_colour = 12;
constexpr std::uint32_t textured_face_record_size = 24;
constexpr std::uint32_t flat_face_record_size = 14;

struct RendererVariant {
    VariantKind kind;
    std::int32_t aspect;              // second matrix row times aspect / 512
    std::uint32_t perspective_limit;  // deepest depth in the table
    std::uint32_t object_slots;
    std::uint32_t directory_capacity;
    std::uint32_t visible_capacity;

    std::array<MeshObject*, max_object_slots> object_table{};
    std::uint32_t object_count = 0;

    std::array<Matrix3, 3> axis_matrices{};  // about x, y, z
    std::array<std::uint8_t, 3> rotation_order{};
    Matrix3 normal_matrix{};
    Matrix3 view_matrix{};
    // Entry z: 13107200 / z (200 x 65536 / z), 16.16.
    std::array<std::int32_t, max_perspective_depth + 1> perspective_table{};

    // Addresses of FaceRecords in pool memory; the first directory_used are set up.
    std::array<std::uint8_t*, max_directory_entries> face_directory{};
    std::uint32_t directory_cursor = 0;
    std::uint32_t directory_used = 0;
    std::uint32_t visible_count = 0;
    std::array<std::uint32_t, max_directory_entries> sort_keys{};
    std::array<std::uint32_t, max_directory_entries> scratch_keys{};
    std::array<std::uint8_t*, max_directory_entries> scratch_entries{};
    std::array<std::uint32_t, 256> counters{};

    MotionState motion;
};

// The two variants, each one record of its own.
extern RendererVariant textured_variant;
extern RendererVariant flat_variant;
// Both variants with their capacities and built-in bindings and nothing prepared, as the
// program starts with them.
void reset_variant_state();

// ---- Preparation ----------------------------------------------------------------------
void build_perspective_table(RendererVariant& v);
// Work arrays and one FaceRecord per face from the extended pool; each record's address
// goes into the directory at its set-up cursor.
void allocate_object_buffers(RendererVariant& v, MeshObject& object);
// Face normals, and in the textured variant the vertex normals, all of length 64.
void compute_normals(const RendererVariant& v, MeshObject& object);
Vector16 face_normal(VariantKind kind, Vector16 a, Vector16 b, Vector16 c);
Vector16 normalize_to_64(Vector16 n);

// ---- Transform ------------------------------------------------------------------------
struct SinCos {
    std::int32_t s, c;  // 9-bit fraction
};
SinCos angle_sin_cos(std::uint32_t angle);
Matrix3 matrix_product(const Matrix3& b, const Matrix3& a);
void build_rotation_matrix(RendererVariant& v, const MeshObject& object);
void transform_vertices(const RendererVariant& v, MeshObject& object);

// ---- Faces ----------------------------------------------------------------------------
void compute_vertex_texcoords(const RendererVariant& v, MeshObject& object);
void compute_face_shades(const RendererVariant& v, MeshObject& object);
void collect_faces(RendererVariant& v, const MeshObject& object);
void sort_faces(RendererVariant& v);
void draw_textured_faces(const RendererVariant& v);
void draw_flat_faces(const RendererVariant& v);

// Packs a screen point as the fillers take it: x in the upper half, y in the lower.
constexpr std::uint32_t pack_vertex(std::int16_t x, std::int16_t y)
{
    return (static_cast<std::uint32_t>(static_cast<std::uint16_t>(x)) << 16) | static_cast<std::uint16_t>(y);
}
