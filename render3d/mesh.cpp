#include "render3d/mesh.h"

#include "data/assets.h"
#include "render3d/motion_scripts.h"

namespace {

std::uint32_t read_u32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    if (bytes.size() < at + 4) return 0;
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

std::uint16_t read_u16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

MeshStorage load_mesh(std::span<const std::uint8_t> file)
{
    const StoredMesh m = stored_mesh(file);
    MeshStorage s;
    s.vertices.resize(m.vertex_count);
    for (std::size_t i = 0; i < m.vertex_count; ++i)
        s.vertices[i] = {static_cast<std::int16_t>(read_u16(m.vertex_bytes, 6 * i)),
                         static_cast<std::int16_t>(read_u16(m.vertex_bytes, 6 * i + 2)),
                         static_cast<std::int16_t>(read_u16(m.vertex_bytes, 6 * i + 4))};
    s.faces.resize(3 * static_cast<std::size_t>(m.face_count));
    for (std::size_t i = 0; i < s.faces.size(); ++i) s.faces[i] = read_u16(m.face_bytes, 2 * i);
    return s;
}

MeshObject builtin_object(MeshStorage& s, const std::uint8_t* script, Vector16 position)
{
    MeshObject o{};
    o.vertex_list = s.vertices.data();
    o.face_list = s.faces.data();
    o.vertex_count = static_cast<std::uint32_t>(s.vertices.size());
    o.face_count = static_cast<std::uint32_t>(s.faces.size() / 3);
    o.own_script = script;
    o.position = position;
    o.angles = {0, 0, 0};
    o.axis_order = {0, 1, 2};
    return o;
}

}  // namespace

StoredMesh stored_mesh(std::span<const std::uint8_t> file)
{
    StoredMesh m;
    const std::uint32_t vertices = read_u32(file, 0);
    const std::uint32_t faces = read_u32(file, 4);
    const std::size_t vertex_size = 6 * static_cast<std::size_t>(vertices);
    const std::size_t face_size = 6 * static_cast<std::size_t>(faces);
    if (file.size() < 8 || file.size() - 8 < vertex_size + face_size) return m;
    m.vertex_count = vertices;
    m.face_count = faces;
    m.vertex_bytes = file.subspan(8, vertex_size);
    m.face_bytes = file.subspan(8 + vertex_size, face_size);
    return m;
}

BuiltinMeshes builtin_meshes;

void reset_mesh_state()
{
    BuiltinMeshes& m = builtin_meshes;
    m.mesh_d_storage = load_mesh(asset_mesh_d);
    m.mesh_ef_storage = load_mesh(asset_mesh_ef);
    m.mesh_d = builtin_object(m.mesh_d_storage, script_d.data(), {0, 0, 250});
    m.mesh_ef = builtin_object(m.mesh_ef_storage, script_f.data(), {0, 0, 650});
}

namespace {
// The program starts with the objects as the reset makes them.
const bool meshes_loaded = (reset_mesh_state(), true);
}  // namespace

void decode_face_indices(MeshObject& object)
{
    std::uint16_t running = 0;
    const std::size_t words = 3 * static_cast<std::size_t>(object.face_count);
    for (std::size_t k = 0; k < words; ++k) {
        running = static_cast<std::uint16_t>(running + object.face_list[k]);
        object.face_list[k] = running;
    }
}
