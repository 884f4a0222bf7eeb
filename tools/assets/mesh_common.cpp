#include "tools/assets/mesh_common.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace mesh_tools {

namespace {

Point3 sub(const Point3& a, const Point3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point3 cross(const Point3& a, const Point3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Point3& a, const Point3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void put_u16(Bytes& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

}  // namespace

double sine(double x)
{
    // Reduce to [-pi, pi], then a series long enough for full double precision.
    const double turn = 2 * pi;
    x -= turn * static_cast<double>(static_cast<long long>(x / turn));
    if (x > pi) x -= turn;
    if (x < -pi) x += turn;
    double term = x, sum = x;
    for (int n = 1; n < 15; ++n) {
        term = -term * x * x / ((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

double cosine(double x) { return sine(x + pi / 2); }

void orient_face(Mesh& mesh, std::size_t f, const Point3& outward)
{
    Triangle& t = mesh.faces[f];
    const Point3& a = mesh.vertices[t[0]];
    const Point3 n = cross(sub(mesh.vertices[t[1]], a), sub(mesh.vertices[t[2]], a));
    if (dot(n, outward) < 0) std::swap(t[1], t[2]);
}

IntMesh fit_to_extents(const Mesh& mesh, const std::array<int, 3>& low, const std::array<int, 3>& high)
{
    std::array<double, 3> lo{}, hi{};
    lo.fill(std::numeric_limits<double>::max());
    hi.fill(std::numeric_limits<double>::lowest());
    for (const Point3& p : mesh.vertices)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    IntMesh out;
    out.faces = mesh.faces;
    for (const Point3& p : mesh.vertices) {
        std::array<std::int16_t, 3> q{};
        for (int k = 0; k < 3; ++k) {
            const double t = (p[k] - lo[k]) / (hi[k] - lo[k]);
            q[k] = static_cast<std::int16_t>(std::lround(low[k] + t * (high[k] - low[k])));
        }
        out.vertices.push_back(q);
    }
    return out;
}

void require_counts(const char* name, const IntMesh& mesh, std::size_t vertices, std::size_t faces)
{
    if (mesh.vertices.size() == vertices && mesh.faces.size() == faces) return;
    std::fprintf(stderr, "%s: %zu vertices, %zu faces\n", name, mesh.vertices.size(), mesh.faces.size());
    std::abort();
}

Bytes encode_mesh(const IntMesh& mesh)
{
    Bytes out;
    const auto vertices = static_cast<std::uint32_t>(mesh.vertices.size());
    const auto faces = static_cast<std::uint32_t>(mesh.faces.size());
    put_u16(out, vertices & 0xFFFF);
    put_u16(out, vertices >> 16);
    put_u16(out, faces & 0xFFFF);
    put_u16(out, faces >> 16);
    for (const auto& v : mesh.vertices)
        for (std::int16_t c : v) put_u16(out, static_cast<std::uint16_t>(c));
    std::uint16_t previous = 0;
    for (const Triangle& t : mesh.faces)
        for (int index : t) {
            put_u16(out, static_cast<std::uint16_t>(index - previous));
            previous = static_cast<std::uint16_t>(index);
        }
    return out;
}

PreviewImage preview_mesh(const std::string& name, const IntMesh& mesh)
{
    constexpr int view = 240;
    // Views: front, left side, three-quarter, from above-front; each a yaw and a pitch.
    constexpr std::array<std::array<double, 2>, 4> views = {{{0, 0}, {pi / 2, 0}, {pi / 4, 0.35}, {-0.6, 1.0}}};
    PreviewImage img{name, view * static_cast<int>(views.size()), view, {}};
    img.rgb.assign(static_cast<std::size_t>(img.width) * img.height * 3, 40);

    double radius = 1;
    for (const auto& v : mesh.vertices)
        radius = std::max(radius, std::sqrt(double(v[0]) * v[0] + double(v[1]) * v[1] + double(v[2]) * v[2]));

    for (std::size_t vi = 0; vi < views.size(); ++vi) {
        const double cy = cosine(views[vi][0]), sy = sine(views[vi][0]);
        const double cp = cosine(views[vi][1]), sp = sine(views[vi][1]);
        // Camera: screen x from model x/y turned by yaw, screen up from model z tilted by
        // pitch; depth away from the viewer, who stands on the -y side.
        std::vector<Point3> cam;
        for (const auto& v : mesh.vertices) {
            const double x = cy * v[0] + sy * v[1];
            const double d0 = -sy * v[0] + cy * v[1];
            const double up = cp * v[2] - sp * d0;
            const double depth = sp * v[2] + cp * d0;
            cam.push_back({x, up, depth});
        }
        std::vector<double> zbuf(static_cast<std::size_t>(view) * view, std::numeric_limits<double>::max());
        const double scale = (view / 2 - 4) / radius;
        for (const Triangle& t : mesh.faces) {
            const Point3 &a = cam[t[0]], &b = cam[t[1]], &c = cam[t[2]];
            const auto model = [&](int i) {
                return Point3{double(mesh.vertices[i][0]), double(mesh.vertices[i][1]), double(mesh.vertices[i][2])};
            };
            const Point3 m = cross(sub(model(t[1]), model(t[0])), sub(model(t[2]), model(t[0])));
            const double nd0 = -sy * m[0] + cy * m[1];
            const Point3 n{cy * m[0] + sy * m[1], cp * m[2] - sp * nd0, sp * m[2] + cp * nd0};
            const double len = std::sqrt(dot(n, n));
            if (len == 0) continue;
            // Model normals point outward; the camera looks along +depth, so visible
            // faces have a negative depth component.
            const double facing = -n[2] / len;
            if (facing <= 0) continue;
            const double light = 0.25 + 0.75 * std::max(0.0, (-n[2] * 0.8 + n[1] * 0.5 - n[0] * 0.3) / len);
            auto sx = [&](const Point3& p) { return view / 2 + p[0] * scale; };
            auto syy = [&](const Point3& p) { return view / 2 - p[1] * scale; };
            const int x0 = std::max(0, static_cast<int>(std::min({sx(a), sx(b), sx(c)})));
            const int x1 = std::min(view - 1, static_cast<int>(std::max({sx(a), sx(b), sx(c)})) + 1);
            const int y0 = std::max(0, static_cast<int>(std::min({syy(a), syy(b), syy(c)})));
            const int y1 = std::min(view - 1, static_cast<int>(std::max({syy(a), syy(b), syy(c)})) + 1);
            const double ax = sx(a), ay = syy(a), bx = sx(b), by = syy(b), cx = sx(c), cyy = syy(c);
            const double area = (bx - ax) * (cyy - ay) - (by - ay) * (cx - ax);
            if (area == 0) continue;
            for (int py = y0; py <= y1; ++py)
                for (int px = x0; px <= x1; ++px) {
                    const double qx = px + 0.5, qy = py + 0.5;
                    const double w0 = ((bx - qx) * (cyy - qy) - (by - qy) * (cx - qx)) / area;
                    const double w1 = ((cx - qx) * (ay - qy) - (cyy - qy) * (ax - qx)) / area;
                    const double w2 = 1 - w0 - w1;
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    const double z = w0 * a[2] + w1 * b[2] + w2 * c[2];
                    double& zb = zbuf[static_cast<std::size_t>(py) * view + px];
                    if (z >= zb) continue;
                    zb = z;
                    const auto level = static_cast<std::uint8_t>(std::min(255.0, 255 * light));
                    std::uint8_t* out = &img.rgb[(static_cast<std::size_t>(py) * img.width + vi * view + px) * 3];
                    out[0] = level;
                    out[1] = level;
                    out[2] = static_cast<std::uint8_t>(std::min(255, level + 20));
                }
        }
    }
    return img;
}

}  // namespace mesh_tools
