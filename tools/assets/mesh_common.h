// Shared pieces of the two mesh makers: a mesh under construction in doubles, the fit to
// exact integer extents, the stored layout, and a small shaded preview renderer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/assets/asset.h"

namespace mesh_tools {

using Point3 = std::array<double, 3>;
using Triangle = std::array<int, 3>;

struct Mesh {
    std::vector<Point3> vertices;
    std::vector<Triangle> faces;
};

struct IntMesh {
    std::vector<std::array<std::int16_t, 3>> vertices;
    std::vector<Triangle> faces;
};

// Sine and cosine from basic arithmetic only, so that every machine gets the same bits.
double sine(double radians);
double cosine(double radians);
constexpr double pi = 3.14159265358979323846;

// Turns face f so that its normal (b - a) x (c - a) points along `outward`.
void orient_face(Mesh& mesh, std::size_t f, const Point3& outward);

// Maps every axis linearly onto [low, high] and rounds to integers.
IntMesh fit_to_extents(const Mesh& mesh, const std::array<int, 3>& low, const std::array<int, 3>& high);

// Vertex and face counts (32-bit little-endian), vertices (three signed 16-bit words),
// then the face index words delta-coded: each word minus the one before, modulo 65536.
Bytes encode_mesh(const IntMesh& mesh);

// Ends the generator when a mesh does not have the counts its users expect.
void require_counts(const char* name, const IntMesh& mesh, std::size_t vertices, std::size_t faces);

// Shaded views of the mesh from several directions side by side.
PreviewImage preview_mesh(const std::string& name, const IntMesh& mesh);

}  // namespace mesh_tools
