// support/crc32.h and support/png.h for the WebAssembly build, through Node's zlib. In a
// browser, the CRC-32 (which the page's worker needs to tell the parts apart) is worked
// out here byte by byte; a PNG is not written there.
#include <emscripten.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "support/crc32.h"
#include "support/png.h"

namespace {

// (The bodies are JavaScript: the C++ formatter leaves them alone.)
// clang-format off
EM_JS(int, node_zlib_there, (), { return typeof process == 'object' && typeof require == 'function' ? 1 : 0; });
EM_JS(double, node_crc32, (const std::uint8_t* bytes, double size, double crc), {
    return require('zlib').crc32(HEAPU8.subarray(bytes, bytes + size), crc);
});

// An 8-bit RGB PNG: unfiltered rows, deflated at the highest level.
EM_JS(int, node_write_png, (const char* path, int width, int height, const std::uint8_t* rgb), {
    if (typeof process != 'object' || typeof require != 'function') return 0;
    const zlib = require('zlib');
    const row = width * 3;
    const raw = Buffer.alloc((row + 1) * height);
    for (let y = 0; y < height; ++y) raw.set(HEAPU8.subarray(rgb + y * row, rgb + (y + 1) * row), y * (row + 1) + 1);
    const chunk = (type, data) => {
        const head = Buffer.alloc(8);
        head.writeUInt32BE(data.length, 0);
        head.write(type, 4, 'ascii');
        const tail = Buffer.alloc(4);
        tail.writeUInt32BE(zlib.crc32(data, zlib.crc32(head.subarray(4))), 0);
        return Buffer.concat([head, data, tail]);
    };
    const header = Buffer.alloc(13);
    header.writeUInt32BE(width, 0);
    header.writeUInt32BE(height, 4);
    header.set([8, 2, 0, 0, 0], 8);
    const png = Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', header),
                               chunk('IDAT', zlib.deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
    try {
        // A copy of its own: this emscripten's Node file system writes a view's whole
        // underlying buffer from its start, and a small Buffer lies inside Node's pool.
        FS.writeFile(UTF8ToString(path), new Uint8Array(png));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

constexpr std::array<std::uint32_t, 256> crc_table = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

}  // namespace

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t crc)
{
    static const bool node = node_zlib_there() != 0;
    if (node) return static_cast<std::uint32_t>(node_crc32(bytes.data(), static_cast<double>(bytes.size()), crc));
    crc = ~crc;
    for (const std::uint8_t b : bytes) crc = crc_table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

bool write_png(const std::string& path, int width, int height, std::span<const std::uint8_t> rgb)
{
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<std::size_t>(width) * height * 3) return false;
    return node_write_png(path.c_str(), width, height, rgb.data()) != 0;
}
