#include "support/deflate.h"

#include <zlib.h>

std::string deflate_bytes(std::span<const std::uint8_t> bytes, int level)
{
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, bytes.data(), static_cast<uLong>(bytes.size()), level) !=
        Z_OK)
        return {};
    out.resize(size);
    out.shrink_to_fit();
    return out;
}

bool inflate_bytes(std::string_view compressed, std::span<std::uint8_t> out)
{
    uLongf size = static_cast<uLongf>(out.size());
    const int status = uncompress(out.data(), &size, reinterpret_cast<const Bytef*>(compressed.data()),
                                  static_cast<uLong>(compressed.size()));
    return status == Z_OK && size == out.size();
}
