#include "support/gzip_file.h"

#include <algorithm>
#include <array>
#include <limits>

#include <zlib.h>

bool read_gzip_file(const std::string& path, std::string& text)
{
    text.clear();
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) return false;
    std::array<char, 65536> piece;
    int got = 0;
    while ((got = gzread(file, piece.data(), static_cast<unsigned>(piece.size()))) > 0)
        text.append(piece.data(), static_cast<std::size_t>(got));
    const bool ok = got == 0;
    return gzclose(file) == Z_OK && ok;
}

bool write_gzip_file(const std::string& path, std::string_view text)
{
    gzFile file = gzopen(path.c_str(), "wb9");
    if (!file) return false;
    bool ok = true;
    while (ok && !text.empty()) {
        const std::size_t piece = std::min<std::size_t>(text.size(), std::numeric_limits<int>::max() / 2);
        ok = gzwrite(file, text.data(), static_cast<unsigned>(piece)) == static_cast<int>(piece);
        text.remove_prefix(piece);
    }
    return gzclose(file) == Z_OK && ok;
}
