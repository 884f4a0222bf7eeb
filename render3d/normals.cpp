#include <array>
#include <cstdint>
#include <vector>

#include "core/fixed_math.h"
#include "render3d/pool_access.h"
#include "render3d/variant.h"

namespace {

std::int16_t scale_to_64(std::int32_t component, std::uint32_t length)
{
    return static_cast<std::int16_t>((component * 64) / static_cast<std::int32_t>(length));
}

Vector16 scaled_to_64(std::int32_t x, std::int32_t y, std::int32_t z)
{
    const std::uint32_t sum =
        static_cast<std::uint32_t>(x * x) + static_cast<std::uint32_t>(y * y) + static_cast<std::uint32_t>(z * z);
    const std::uint32_t length = isqrt(sum);
    if (length == 0) return {0, 0, 0};
    return {scale_to_64(x, length), scale_to_64(y, length), scale_to_64(z, length)};
}

bool beyond_16_bits(std::int32_t v) { return v >= 32768 || v <= -32768; }

}  // namespace

Vector16 face_normal(VariantKind kind, Vector16 a, Vector16 b, Vector16 c)
{
    const std::int32_t e1x = b.x - a.x, e1y = b.y - a.y, e1z = b.z - a.z;
    const std::int32_t e2x = c.x - a.x, e2y = c.y - a.y, e2z = c.z - a.z;
    // 32-bit products and differences, wrapping as the machine's would.
    auto cross = [](std::int32_t p, std::int32_t q, std::int32_t r, std::int32_t s) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(p) * static_cast<std::uint32_t>(q) -
                                         static_cast<std::uint32_t>(r) * static_cast<std::uint32_t>(s));
    };
    std::int32_t nx = cross(e1y, e2z, e1z, e2y);
    std::int32_t ny = cross(e1z, e2x, e1x, e2z);
    std::int32_t nz = cross(e1x, e2y, e1y, e2x);
    if (kind == VariantKind::textured) {
        while (beyond_16_bits(nx) || beyond_16_bits(ny) || beyond_16_bits(nz)) {
            nx >>= 1;
            ny >>= 1;
            nz >>= 1;
        }
    } else {
        nx = static_cast<std::int16_t>(nx);
        ny = static_cast<std::int16_t>(ny);
        nz = static_cast<std::int16_t>(nz);
    }
    return scaled_to_64(nx, ny, nz);
}

Vector16 normalize_to_64(Vector16 n) { return scaled_to_64(n.x, n.y, n.z); }

void compute_normals(const RendererVariant& v, MeshObject& object)
{
    const std::uint16_t* faces = object.face_list;
    for (std::uint32_t f = 0; f < object.face_count; ++f) {
        if (faces[3 * f] >= object.vertex_count || faces[3 * f + 1] >= object.vertex_count ||
            faces[3 * f + 2] >= object.vertex_count) {
            store_at(object.face_normals + 6 * f, Vector16{0, 0, 0});  // a list not yet decoded
            continue;
        }
        const Vector16 a = object.vertex_list[faces[3 * f]];
        const Vector16 b = object.vertex_list[faces[3 * f + 1]];
        const Vector16 c = object.vertex_list[faces[3 * f + 2]];
        store_at(object.face_normals + 6 * f, face_normal(v.kind, a, b, c));
    }
    if (v.kind != VariantKind::textured) return;
    // Each vertex sums the normals of the faces naming it. One pass over the list adds each
    // face's normal to the sums of its corners; the sums wrap at 32 bits, so the order of
    // the additions does not change them.
    std::vector<std::array<std::uint32_t, 3>> sums(object.vertex_count, {0, 0, 0});
    const std::uint32_t words = 3 * object.face_count;
    for (std::uint32_t k = 0; k < words; ++k) {
        if (faces[k] >= object.vertex_count) continue;
        const auto n = load_at<Vector16>(object.face_normals + 6 * (k / 3));
        std::array<std::uint32_t, 3>& sum = sums[faces[k]];
        sum[0] += static_cast<std::uint32_t>(n.x);
        sum[1] += static_cast<std::uint32_t>(n.y);
        sum[2] += static_cast<std::uint32_t>(n.z);
    }
    for (std::uint32_t i = 0; i < object.vertex_count; ++i) {
        const auto& [sx, sy, sz] = sums[i];
        const Vector16 sum{static_cast<std::int16_t>(sx), static_cast<std::int16_t>(sy), static_cast<std::int16_t>(sz)};
        store_at(object.vertex_normals + 6 * i, normalize_to_64(sum));
    }
}
