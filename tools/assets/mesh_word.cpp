// The logo of the two flat parts: the word "vompa" in bold stencil letters (each counter
// is opened by a small gap, so every piece is one simple outline), drawn in the x-z plane
// with z up and extruded along y from -6 to 10.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tools/assets/mesh_common.h"

namespace {

using namespace mesh_tools;

using Outline = std::vector<std::array<double, 2>>;  // (x, z)

Outline shifted(Outline o, double dx)
{
    for (auto& p : o) p[0] += dx;
    return o;
}

Outline letter_v() { return {{0, 60}, {20, 60}, {29, 22}, {38, 60}, {58, 60}, {39, -24}, {19, -24}}; }

// One half of the o: an elliptical band from the top gap round to the bottom gap.
Outline o_half(bool right)
{
    const double cx = 29, cz = 18;
    Outline o;
    const double outer_start = 97, outer_end = 263, inner_start = 107, inner_end = 253;
    for (int k = 0; k < 5; ++k) {
        const double a = (outer_start + (outer_end - outer_start) * k / 4) * pi / 180;
        o.push_back({cx + 29 * cosine(a), cz + 42 * sine(a)});
    }
    for (int k = 0; k < 5; ++k) {
        const double a = (inner_end - (inner_end - inner_start) * k / 4) * pi / 180;
        o.push_back({cx + 12 * cosine(a), cz + 23 * sine(a)});
    }
    if (right)
        for (auto& p : o) p[0] = 2 * cx - p[0];
    return o;
}

Outline letter_m()
{
    return {{0, -24}, {0, 60},  {32, 60}, {36, 56},  {40, 60},  {62, 60}, {72, 50}, {72, -24}, {56, -24},
            {56, 40}, {50, 46}, {44, 40}, {44, -24}, {28, -24}, {28, 40}, {22, 46}, {16, 40}};
}

// The p: stem with descender, bowl joined at the top, a gap where it meets the stem below.
Outline letter_p()
{
    return {{0, -54},  {0, 60},  {34, 60}, {50, 55}, {59, 40}, {60, 14}, {55, -8}, {45, -20}, {34, -24},
            {26, -24}, {26, -6}, {34, -6}, {40, 2},  {42, 18}, {40, 34}, {34, 42}, {17, 42},  {17, -54}};
}

// The a: the p turned half a turn, its stem cut to the height of the other letters.
Outline letter_a()
{
    Outline o = letter_p();
    for (auto& p : o) {
        p = {60 - p[0], 36 - p[1]};
        if (p[1] > 60) p[1] = 60;
    }
    return o;
}

double signed_area(const Outline& o)
{
    double a = 0;
    for (std::size_t i = 0; i < o.size(); ++i) {
        const auto& p = o[i];
        const auto& q = o[(i + 1) % o.size()];
        a += p[0] * q[1] - q[0] * p[1];
    }
    return a / 2;
}

using IntPoint = std::array<long long, 2>;

long long cross2(const IntPoint& a, const IntPoint& b, const IntPoint& c)
{
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// Ear clipping of a simple counter-clockwise outline in exact integers; the ears are the
// outline's own indices.
std::vector<Triangle> triangulate(const std::vector<IntPoint>& pts, const std::vector<int>& ids)
{
    std::vector<int> ring(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) ring[i] = static_cast<int>(i);
    std::vector<Triangle> out;
    while (ring.size() > 3) {
        bool clipped = false;
        for (std::size_t i = 0; i < ring.size() && !clipped; ++i) {
            const int a = ids[ring[(i + ring.size() - 1) % ring.size()]], b = ids[ring[i]],
                      c = ids[ring[(i + 1) % ring.size()]];
            if (cross2(pts[a], pts[b], pts[c]) <= 0) continue;  // reflex or flat
            bool blocked = false;
            for (int other_slot : ring) {
                const int other = ids[other_slot];
                if (other == a || other == b || other == c) continue;
                const IntPoint& p = pts[other];
                if (cross2(pts[a], pts[b], p) >= 0 && cross2(pts[b], pts[c], p) >= 0 &&
                    cross2(pts[c], pts[a], p) >= 0) {
                    blocked = true;
                    break;
                }
            }
            if (blocked) continue;
            out.push_back({a, b, c});
            ring.erase(ring.begin() + static_cast<long>(i));
            clipped = true;
        }
        if (!clipped) {
            std::fprintf(stderr, "mesh_ef: an outline cannot be triangulated:");
            for (int slot : ring) std::fprintf(stderr, " (%lld,%lld)", pts[ids[slot]][0], pts[ids[slot]][1]);
            std::fprintf(stderr, "\n");
            std::abort();
        }
    }
    out.push_back({ids[ring[0]], ids[ring[1]], ids[ring[2]]});
    return out;
}

AssetOutput make_mesh_ef()
{
    std::vector<Outline> pieces = {letter_v(),
                                   shifted(o_half(false), 66),
                                   shifted(o_half(true), 66),
                                   shifted(letter_m(), 132),
                                   shifted(letter_p(), 212),
                                   shifted(letter_a(), 280)};
    for (Outline& o : pieces)
        if (signed_area(o) < 0) std::reverse(o.begin(), o.end());

    // Fit the outline points to the word's extents first, so that the caps are
    // triangulated in the final integer coordinates.
    Mesh flat;
    for (const Outline& o : pieces)
        for (const auto& p : o) flat.vertices.push_back({p[0], 0, p[1]});
    flat.vertices.push_back({0, 1, 0});  // gives the y axis a range for the fit
    const IntMesh fitted = fit_to_extents(flat, {-174, 0, -54}, {157, 1, 60});

    IntMesh mesh;
    std::vector<IntPoint> pts;
    for (std::size_t i = 0; i + 1 < fitted.vertices.size(); ++i)
        pts.push_back({fitted.vertices[i][0], fitted.vertices[i][2]});
    const int n = static_cast<int>(pts.size());
    // Vertex i at y = -6 (the front, toward the viewer), vertex n + i at y = 10.
    for (const auto& p : pts)
        mesh.vertices.push_back({static_cast<std::int16_t>(p[0]), -6, static_cast<std::int16_t>(p[1])});
    for (const auto& p : pts)
        mesh.vertices.push_back({static_cast<std::int16_t>(p[0]), 10, static_cast<std::int16_t>(p[1])});

    int first = 0;
    for (const Outline& o : pieces) {
        const int count = static_cast<int>(o.size());
        std::vector<int> ids;
        for (int k = 0; k < count; ++k) ids.push_back(first + k);
        // Counter-clockwise in (x, z) makes (b - a) x (c - a) point toward -y.
        for (const Triangle& t : triangulate(pts, ids)) {
            mesh.faces.push_back(t);
            mesh.faces.push_back({t[0] + n, t[2] + n, t[1] + n});
        }
        for (int k = 0; k < count; ++k) {
            const int a = first + k, b = first + (k + 1) % count;
            mesh.faces.push_back({a, b + n, b});
            mesh.faces.push_back({a, a + n, b + n});
        }
        first += count;
    }
    require_counts("mesh_ef", mesh, 160, 296);
    return {encode_mesh(mesh), {preview_mesh("mesh_ef.png", mesh)}};
}

const bool registered = register_asset("mesh_ef.mesh", make_mesh_ef);

}  // namespace
