// The prism: two ends of eleven vertices at x = -100 and x = +100 on a circle of radius
// 70 (coordinates truncated toward zero), and the eleven side faces between them.
#include "effects/prism.h"

namespace prism {

namespace {

constexpr std::array<std::array<std::int16_t, 2>, 11> ring = {{
    {70, 0},
    {58, 37},
    {29, 63},
    {-9, 69},
    {-45, 52},
    {-67, 19},
    {-67, -19},
    {-45, -52},
    {-9, -69},
    {29, -63},
    {58, -37},
}};

constexpr std::array<ModelVertex, vertex_count> make_vertices()
{
    std::array<ModelVertex, vertex_count> v{};
    for (int k = 0; k < 11; ++k) {
        v[k] = {-100, ring[k][0], ring[k][1]};
        v[11 + k] = {100, ring[k][0], ring[k][1]};
    }
    return v;
}

// Face k runs (k, 11+k, 11+k', k') with k' the next vertex round the ring.
constexpr std::array<Face, face_count> make_faces()
{
    std::array<Face, face_count> f{};
    for (int k = 0; k < 11; ++k) {
        const int next = (k + 1) % 11;
        f[k] = {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(11 + k), static_cast<std::uint8_t>(11 + next),
                static_cast<std::uint8_t>(next)};
    }
    return f;
}

}  // namespace

const std::array<ModelVertex, vertex_count> model_vertices = make_vertices();
const std::array<Face, face_count> model_faces = make_faces();

}  // namespace prism
