// The renderer's object record and the two built-in objects.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// A vertex, a normal or a position: three signed words.
struct Vector16 {
    std::int16_t x, y, z;
    friend bool operator==(const Vector16&, const Vector16&) = default;
};
static_assert(sizeof(Vector16) == 6);

// A projected vertex: screen x, screen y, depth.
struct ProjectedVertex {
    std::int16_t x, y, depth;
};
static_assert(sizeof(ProjectedVertex) == 6);

struct Angles {
    std::uint16_t x, y, z;  // 4096 steps a turn; only the low 12 bits count
};

struct MeshObject {
    const Vector16* vertex_list;
    std::uint16_t* face_list;  // three indices per face; delta-coded until decoded
    std::uint32_t vertex_count;
    std::uint32_t face_count;
    const std::uint8_t* own_script;  // for reference only; parts pick the script
    // Work arrays in pool memory (unaligned; see pool_access.h).
    std::uint8_t* face_normals;        // Vector16 per face
    std::uint8_t* vertex_normals;      // Vector16 per vertex
    std::uint8_t* projected_vertices;  // ProjectedVertex per vertex
    std::uint8_t* shade_bytes;         // stride 2: (u, v) per vertex, or s per face
    Vector16 position;
    Angles angles;
    std::array<std::uint8_t, 3> axis_order;  // 0 = x, 1 = y, 2 = z
};

// A built-in object's lists, copied out of its stored file into writable, aligned
// storage: the face list is decoded in place.
struct MeshStorage {
    std::vector<Vector16> vertices;
    std::vector<std::uint16_t> faces;
};

// The two built-in objects and the lists they point into.
struct BuiltinMeshes {
    MeshStorage mesh_d_storage;
    MeshStorage mesh_ef_storage;
    MeshObject mesh_d{};   // the figure, textured
    MeshObject mesh_ef{};  // the word, flat
};
extern BuiltinMeshes builtin_meshes;
// Both objects fresh from their stored files, as the program starts with them: face lists
// delta-coded, no buffers.
void reset_mesh_state();

// Turns the delta-coded index words into plain indices, in place. Run once per object.
void decode_face_indices(MeshObject& object);

// The stored mesh layout: vertex count and face count (32-bit little-endian), the
// vertices (three signed 16-bit words each), then the delta-coded face index words.
struct StoredMesh {
    std::uint32_t vertex_count = 0;
    std::uint32_t face_count = 0;
    std::span<const std::uint8_t> vertex_bytes;
    std::span<const std::uint8_t> face_bytes;
};
StoredMesh stored_mesh(std::span<const std::uint8_t> file);
