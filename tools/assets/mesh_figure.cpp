// The figure of the tumbling part: a standing person with the arms held a little away
// from the body, head toward +z, toes toward -y. It is built from smooth tubes (rings of
// elliptical sections along a spine): torso, head with neck, two arms, two hands, two legs
// and two feet. Where one part enters another, the entering tube is left open inside
// the other, which keeps the face count low without any visible hole.
#include <cmath>

#include "tools/assets/mesh_common.h"

namespace {

using namespace mesh_tools;

struct Ring {
    Point3 centre;
    double r1, r2;  // half-widths along the ring's two axes
};

enum class End { open, pole };

Point3 normalized(Point3 v)
{
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / len, v[1] / len, v[2] / len};
}

// Adds a tube through the rings. `across` gives the direction of each ring's first axis
// (made perpendicular to the spine); the second axis completes the frame. `squareness`
// from 0 (ellipse) to 1 (squircle) makes the sections boxier. Poles close the ends
// marked End::pole.
void add_tube(Mesh& mesh, const std::vector<Ring>& rings, int segments, Point3 across, End first_end, Point3 first_pole,
              End last_end, Point3 last_pole, double squareness = 0)
{
    const int base = static_cast<int>(mesh.vertices.size());
    const int count = static_cast<int>(rings.size());
    for (int i = 0; i < count; ++i) {
        const Point3& c = rings[i].centre;
        const Point3& prev = rings[i > 0 ? i - 1 : i].centre;
        const Point3& next = rings[i + 1 < count ? i + 1 : i].centre;
        const Point3 t = normalized({next[0] - prev[0], next[1] - prev[1], next[2] - prev[2]});
        const double along = across[0] * t[0] + across[1] * t[1] + across[2] * t[2];
        const Point3 e1 = normalized({across[0] - along * t[0], across[1] - along * t[1], across[2] - along * t[2]});
        const Point3 e2{t[1] * e1[2] - t[2] * e1[1], t[2] * e1[0] - t[0] * e1[2], t[0] * e1[1] - t[1] * e1[0]};
        for (int s = 0; s < segments; ++s) {
            const double angle = 2 * pi * s / segments;
            double ca = cosine(angle), sa = sine(angle);
            // Blend the ellipse toward the squircle x^4 + y^4 = 1 through the same angle.
            const double to_squircle = 1 / std::sqrt(std::sqrt(ca * ca * ca * ca + sa * sa * sa * sa));
            const double k = 1 + squareness * (to_squircle - 1);
            ca *= k;
            sa *= k;
            const double a = rings[i].r1 * ca, b = rings[i].r2 * sa;
            mesh.vertices.push_back(
                {c[0] + a * e1[0] + b * e2[0], c[1] + a * e1[1] + b * e2[1], c[2] + a * e1[2] + b * e2[2]});
        }
    }
    auto at = [&](int ring, int s) { return base + ring * segments + (s % segments); };
    auto outward_from = [&](int vertex, const Point3& c) {
        const Point3& p = mesh.vertices[vertex];
        return Point3{p[0] - c[0], p[1] - c[1], p[2] - c[2]};
    };
    for (int i = 0; i + 1 < count; ++i)
        for (int s = 0; s < segments; ++s) {
            const Point3 mid{(rings[i].centre[0] + rings[i + 1].centre[0]) / 2,
                             (rings[i].centre[1] + rings[i + 1].centre[1]) / 2,
                             (rings[i].centre[2] + rings[i + 1].centre[2]) / 2};
            mesh.faces.push_back({at(i, s), at(i, s + 1), at(i + 1, s + 1)});
            orient_face(mesh, mesh.faces.size() - 1, outward_from(at(i, s), mid));
            mesh.faces.push_back({at(i, s), at(i + 1, s + 1), at(i + 1, s)});
            orient_face(mesh, mesh.faces.size() - 1, outward_from(at(i, s), mid));
        }
    auto cap = [&](int ring, const Point3& pole) {
        const int p = static_cast<int>(mesh.vertices.size());
        mesh.vertices.push_back(pole);
        const Point3& c = rings[ring].centre;
        for (int s = 0; s < segments; ++s) {
            mesh.faces.push_back({p, at(ring, s), at(ring, s + 1)});
            orient_face(mesh, mesh.faces.size() - 1, {pole[0] - c[0], pole[1] - c[1], pole[2] - c[2]});
        }
    };
    if (first_end == End::pole) cap(0, first_pole);
    if (last_end == End::pole) cap(count - 1, last_pole);
}

// Rings along z: (z, half-width x, half-depth y, centre y), all at centre x = `x`.
std::vector<Ring> vertical_rings(double x, const std::vector<std::array<double, 4>>& table)
{
    std::vector<Ring> rings;
    for (const auto& [z, rx, ry, cy] : table) rings.push_back({{x, cy, z}, rx, ry});
    return rings;
}

void add_torso(Mesh& mesh)
{
    // Open at the top: the neck of the head piece closes it.
    const auto rings = vertical_rings(0, {{-2, 22, 16, 1},
                                          {8, 33, 19, 2},
                                          {22, 38, 21, 3},
                                          {38, 39, 21, 2},
                                          {55, 35, 19, 1},
                                          {72, 31, 17, 0},
                                          {90, 33, 18, -1},
                                          {108, 37, 21, -3},
                                          {124, 41, 22, -3},
                                          {138, 45, 21, -1},
                                          {150, 46, 19, 0},
                                          {160, 40, 16, 1},
                                          {168, 27, 13, 2},
                                          {176, 15, 11, 2},
                                          {186, 11, 10, 2}});
    add_tube(mesh, rings, 21, {1, 0, 0}, End::pole, {0, 1, -10}, End::open, {}, 0.45);
}

void add_head(Mesh& mesh)
{
    const auto rings = vertical_rings(0, {{162, 12, 12, 2},
                                          {180, 13, 13, 3},
                                          {193, 14, 14, 3},
                                          {200, 20, 22, -1},
                                          {208, 23, 26, -1},
                                          {218, 25, 28, 0},
                                          {228, 26, 29, 0},
                                          {237, 25, 28, 1},
                                          {245, 22, 25, 1},
                                          {250, 17, 20, 1},
                                          {253, 11, 13, 1},
                                          {255, 5, 6, 1}});
    add_tube(mesh, rings, 14, {1, 0, 0}, End::pole, {0, 2, 156}, End::pole, {0, 1, 256});
}

// side = +1 for the figure's right (positive x), -1 for its left. `spread` widens the arm.
void add_arm_and_hand(Mesh& mesh, double side, double spread)
{
    const std::vector<std::array<double, 6>> spine = {
        // x, y, z, r1, r2
        {34, 0, 150, 11, 11, 0}, {44, 0, 146, 14, 13, 0}, {49, 1, 130, 13, 12, 0}, {51, 1, 112, 11, 11, 0},
        {53, 1, 92, 10, 10, 0},  {55, 1, 72, 9, 9, 0},    {57, -1, 52, 10, 9, 0},  {59, -2, 30, 9, 8, 0},
        {61, -3, 8, 7, 6, 0},    {62, -3, -6, 6, 5, 0}};
    std::vector<Ring> rings;
    for (std::size_t i = 0; i < spine.size(); ++i) {
        const auto& s = spine[i];
        const double widen = spread * (150 - s[2]) / 156;  // grows toward the hand
        rings.push_back({{side * (s[0] + widen), s[1], s[2]}, s[3], s[4]});
    }
    add_tube(mesh, rings, 12, {1, 0, 0}, End::open, {}, End::open, {});

    // The hand: a mitten, flat across x, from the wrist down to the finger tips.
    const double hx = side * (63 + spread * 166.0 / 156);
    const auto hand =
        vertical_rings(hx, {{-2, 5, 8, -3}, {-14, 6, 11, -3}, {-30, 5.5, 11, -2}, {-46, 4.5, 9, -1}, {-58, 3, 6, -1}});
    add_tube(mesh, hand, 8, {1, 0, 0}, End::pole, {hx, -3, 2}, End::pole, {hx - side * 1, -1, -64});
}

void add_leg_and_foot(Mesh& mesh, double side)
{
    const std::vector<std::array<double, 6>> spine = {
        {18, 0, 22, 17, 17, 0},    {20, 0, 0, 19, 19, 0},     {20, -1, -30, 18, 18, 0}, {19, -1, -65, 15, 15, 0},
        {18, -2, -105, 12, 12, 0}, {18, -2, -130, 11, 12, 0}, {17, 1, -160, 12, 13, 0}, {17, 2, -190, 10, 10, 0},
        {16, 3, -220, 7, 7, 0},    {16, 3, -245, 6, 6, 0}};
    std::vector<Ring> rings;
    for (const auto& s : spine) rings.push_back({{side * s[0], s[1], s[2]}, s[3], s[4]});
    add_tube(mesh, rings, 14, {1, 0, 0}, End::open, {}, End::open, {});

    // The foot runs forward (toward -y); its sections are (half-width x, half-height z).
    const double fx = side * 17;
    std::vector<Ring> foot;
    const std::vector<std::array<double, 5>> sections = {
        // y, half-width, half-height, centre z, outward shift of the toes
        {10, 9, 10, -251, 0},
        {-2, 11, 13, -249, 0},
        {-20, 12, 10, -252, 1},
        {-36, 12, 7, -255, 2},
        {-46, 10, 5, -257, 3}};
    for (const auto& [y, rx, rz, cz, out] : sections) foot.push_back({{fx + side * out, y, cz}, rx, rz});
    add_tube(mesh, foot, 10, {1, 0, 0}, End::pole, {fx, 16, -250}, End::pole, {fx + side * 3, -52, -258});
}

AssetOutput make_mesh_d()
{
    Mesh mesh;
    add_torso(mesh);
    add_head(mesh);
    add_arm_and_hand(mesh, 1, 9);
    add_arm_and_hand(mesh, -1, 5);
    add_leg_and_foot(mesh, 1);
    add_leg_and_foot(mesh, -1);
    const IntMesh fitted = fit_to_extents(mesh, {-67, -52, -262}, {75, 30, 255});
    require_counts("mesh_d", fitted, 1194, 2241);
    return {encode_mesh(fitted), {preview_mesh("mesh_d.png", fitted)}};
}

const bool registered = register_asset("mesh_d.mesh", make_mesh_d);

}  // namespace
