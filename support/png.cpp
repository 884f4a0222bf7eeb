#include "support/png.h"

#include <cstdio>
#include <memory>

#include <png.h>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

namespace {

bool write_image(const std::string& path, int width, int height, std::span<const std::uint8_t> pixels,
                 png_uint_32 format, std::size_t channels)
{
    if (width <= 0 || height <= 0 ||
        pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * channels)
        return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    const bool written = png_image_write_to_stdio(&image, file.get(), 0, pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    // A failed file is left to the caller, who writes to a name of its own making: the
    // path may be anything, a device among them, and is never removed here.
    const bool closed = std::fclose(file.release()) == 0;
    return written && closed;
}

}  // namespace

bool write_png(const std::string& path, int width, int height, std::span<const std::uint8_t> rgb)
{
    return write_image(path, width, height, rgb, PNG_FORMAT_RGB, 3);
}

bool write_png_rgba(const std::string& path, int width, int height, std::span<const std::uint8_t> rgba)
{
    return write_image(path, width, height, rgba, PNG_FORMAT_RGBA, 4);
}

bool read_png(const std::string& path, RgbPicture& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.assign(PNG_IMAGE_SIZE(image), 0);
    const bool ok = png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}
