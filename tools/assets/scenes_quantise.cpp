#include "tools/assets/scenes_quantise.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "support/dac_colour.h"

namespace scene_assets {

namespace {

constexpr int bins_per_axis = 32;  // the histogram keeps 5 bits of each component

using Colour = std::array<std::int32_t, 3>;  // 8-bit components

// The eye is most sensitive to green and least to blue.
constexpr Colour weights{3, 4, 2};

struct Bin {
    std::int64_t count = 0;
    std::array<std::int64_t, 3> sum{};
    Colour mean() const
    {
        return {static_cast<std::int32_t>((sum[0] + count / 2) / count),
                static_cast<std::int32_t>((sum[1] + count / 2) / count),
                static_cast<std::int32_t>((sum[2] + count / 2) / count)};
    }
};

struct Box {
    std::size_t begin, end;  // range of the list of used bins
    std::int64_t population = 0;
    int axis = 0;             // the longest one
    std::int32_t extent = 0;  // along it, weighted
};

Colour bin_colour(int key) { return {key >> 10, (key >> 5) & 31, key & 31}; }

void measure(Box& box, const std::vector<int>& keys, const std::vector<Bin>& bins)
{
    Colour low{31, 31, 31}, high{0, 0, 0};
    box.population = 0;
    for (std::size_t i = box.begin; i < box.end; ++i) {
        const Colour c = bin_colour(keys[i]);
        for (int a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], c[a]);
            high[a] = std::max(high[a], c[a]);
        }
        box.population += bins[static_cast<std::size_t>(keys[i])].count;
    }
    box.extent = -1;
    for (int a = 0; a < 3; ++a)
        if ((high[a] - low[a]) * weights[a] > box.extent) {
            box.extent = (high[a] - low[a]) * weights[a];
            box.axis = a;
        }
}

// Median cut: the box with the most population times extent is split at its median.
std::vector<Colour> median_cut(std::vector<int>& keys, const std::vector<Bin>& bins, std::size_t wanted)
{
    std::vector<Box> boxes{{0, keys.size()}};
    measure(boxes[0], keys, bins);
    while (boxes.size() < wanted) {
        std::size_t pick = boxes.size();
        std::int64_t best = 0;
        for (std::size_t b = 0; b < boxes.size(); ++b) {
            const std::int64_t score = boxes[b].population * boxes[b].extent;
            if (boxes[b].end - boxes[b].begin > 1 && score > best) {
                best = score;
                pick = b;
            }
        }
        if (pick == boxes.size()) break;  // nothing left to split
        Box& box = boxes[pick];
        const int axis = box.axis;
        std::stable_sort(keys.begin() + static_cast<std::ptrdiff_t>(box.begin),
                         keys.begin() + static_cast<std::ptrdiff_t>(box.end),
                         [axis](int a, int b) { return bin_colour(a)[axis] < bin_colour(b)[axis]; });
        std::int64_t seen = 0;
        std::size_t cut = box.begin + 1;
        for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
            seen += bins[static_cast<std::size_t>(keys[i])].count;
            cut = i + 1;
            if (2 * seen >= box.population) break;
        }
        Box upper{cut, box.end};
        box.end = cut;
        measure(box, keys, bins);
        measure(upper, keys, bins);
        boxes.push_back(upper);
    }
    std::vector<Colour> centres;
    for (const Box& box : boxes) {
        Bin total;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            const Bin& bin = bins[static_cast<std::size_t>(keys[i])];
            total.count += bin.count;
            for (int c = 0; c < 3; ++c) total.sum[c] += bin.sum[c];
        }
        centres.push_back(total.mean());
    }
    return centres;
}

// The colours searched, one array per component, so the search loop is plain integer work.
struct Candidates {
    std::vector<std::int32_t> r, g, b;
    explicit Candidates(const std::vector<Colour>& colours)
    {
        for (const Colour& c : colours) {
            r.push_back(c[0]);
            g.push_back(c[1]);
            b.push_back(c[2]);
        }
    }
};

std::size_t nearest(const Colour& want, const Candidates& candidates)
{
    const std::int32_t wr = want[0], wg = want[1], wb = want[2];
    const std::int32_t* r = candidates.r.data();
    const std::int32_t* g = candidates.g.data();
    const std::int32_t* b = candidates.b.data();
    std::size_t best = 0;
    std::int64_t best_distance = INT64_MAX;
    for (std::size_t i = 0; i < candidates.r.size(); ++i) {
        const std::int64_t dr = r[i] - wr, dg = g[i] - wg, db = b[i] - wb;
        const std::int64_t d = weights[0] * dr * dr + weights[1] * dg * dg + weights[2] * db * db;
        if (d < best_distance) {
            best_distance = d;
            best = i;
        }
    }
    return best;
}

// Moves every centre to the mean of the histogram bins nearest to it.
void refine(std::vector<Colour>& centres, const std::vector<int>& keys, const std::vector<Bin>& bins)
{
    std::vector<Bin> groups(centres.size());
    const Candidates candidates(centres);
    for (const int key : keys) {
        const Bin& bin = bins[static_cast<std::size_t>(key)];
        Bin& group = groups[nearest(bin.mean(), candidates)];
        group.count += bin.count;
        for (int c = 0; c < 3; ++c) group.sum[c] += bin.sum[c];
    }
    for (std::size_t i = 0; i < centres.size(); ++i)
        if (groups[i].count > 0) centres[i] = groups[i].mean();
}

}  // namespace

IndexedPicture quantise(const std::vector<std::uint8_t>& rgb, int width, int height)
{
    const std::size_t pixel_count = static_cast<std::size_t>(width) * height;
    std::vector<Bin> bins(bins_per_axis * bins_per_axis * bins_per_axis);
    for (std::size_t i = 0; i < pixel_count; ++i) {
        const int key = (rgb[3 * i] >> 3) << 10 | (rgb[3 * i + 1] >> 3) << 5 | rgb[3 * i + 2] >> 3;
        Bin& bin = bins[static_cast<std::size_t>(key)];
        ++bin.count;
        for (int c = 0; c < 3; ++c) bin.sum[c] += rgb[3 * i + c];
    }
    std::vector<int> keys;
    for (int key = 0; key < static_cast<int>(bins.size()); ++key)
        if (bins[static_cast<std::size_t>(key)].count > 0) keys.push_back(key);

    std::vector<Colour> centres = median_cut(keys, bins, 255);
    for (int round = 0; round < 4; ++round) refine(centres, keys, bins);

    // Entry 0 is black; the centres follow, in 6-bit components as the DAC takes them.
    IndexedPicture out;
    out.palette.assign(768, 0);
    std::vector<Colour> shown{{0, 0, 0}};
    for (std::size_t i = 0; i < centres.size(); ++i) {
        Colour six{};
        for (int c = 0; c < 3; ++c) {
            six[c] = (centres[i][c] * 63 + 127) / 255;
            out.palette[3 * (i + 1) + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(six[c]);
            six[c] = dac_to_8bit(static_cast<std::uint8_t>(six[c]));
        }
        shown.push_back(six);
    }

    // Serpentine Floyd-Steinberg; errors in sixteenths of an 8-bit step.
    out.pixels.assign(pixel_count, 0);
    const Candidates candidates(shown);
    std::vector<std::array<std::int32_t, 3>> error_row(static_cast<std::size_t>(width) + 2), next_row(error_row.size());
    for (int y = 0; y < height; ++y) {
        const bool forward = (y & 1) == 0;
        std::fill(next_row.begin(), next_row.end(), std::array<std::int32_t, 3>{});
        for (int step = 0; step < width; ++step) {
            const int x = forward ? step : width - 1 - step;
            const int dir = forward ? 1 : -1;
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            const std::size_t e = static_cast<std::size_t>(x) + 1;
            Colour want{};
            for (int c = 0; c < 3; ++c) want[c] = std::clamp(rgb[3 * i + c] + error_row[e][c] / 16, 0, 255);
            const std::size_t index = nearest(want, candidates);
            out.pixels[i] = static_cast<std::uint8_t>(index);
            for (int c = 0; c < 3; ++c) {
                const std::int32_t err = want[c] - shown[index][c];
                error_row[e + dir][c] += err * 7;
                next_row[e - dir][c] += err * 3;
                next_row[e][c] += err * 5;
                next_row[e + dir][c] += err;
            }
        }
        std::swap(error_row, next_row);
    }
    return out;
}

}  // namespace scene_assets
