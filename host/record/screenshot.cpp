#include "host/record/screenshot.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "host/session/data_folder.h"
#include "host/session/output_file.h"
#include "support/png.h"

std::vector<std::uint8_t> scale_nearest(std::span<const std::uint8_t> screen, int width, int height)
{
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    std::vector<std::size_t> source_column(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        source_column[static_cast<std::size_t>(x)] = static_cast<std::size_t>((2 * x + 1) * screen_width / (2 * width));
    std::size_t o = 0;
    for (int y = 0; y < height; ++y) {
        const auto row = static_cast<std::size_t>((2 * y + 1) * screen_height / (2 * height)) * screen_width;
        for (const std::size_t column : source_column) {
            const std::size_t s = (row + column) * 3;
            out[o++] = screen[s];
            out[o++] = screen[s + 1];
            out[o++] = screen[s + 2];
        }
    }
    return out;
}

std::string next_screenshot_name(const std::string& folder) { return next_free_name(folder, ".png"); }

std::string next_free_name(const std::string& folder, const char* extension)
{
    for (int n = 1; n <= 9999; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "vompa-%04d", n);
        const std::string name = number + std::string(extension);
        const std::string path = folder.empty() ? name : folder + "/" + name;
        struct stat info;
        if (stat(path.c_str(), &info) != 0) return path;
    }
    return {};
}

std::string output_folder()
{
    // The data folder may be the current one by now: the pictures go where the user was.
    std::error_code failed;
    return start_folder().empty() ? std::filesystem::current_path(failed).string() : start_folder();
}

std::string save_screenshot(const ScreenRgb& screen)
{
    const std::string path = next_screenshot_name(output_folder());
    if (path.empty()) return {};
    const std::vector<std::uint8_t> picture = scale_nearest(screen, screenshot_width, screenshot_height);
    OutputFile out;
    if (!out.claim("F12", path, OutputNeeds::stream).empty()) return {};
    const std::string name = out.begin();
    return !name.empty() && write_png(name, screenshot_width, screenshot_height, picture) && out.commit()
               ? path
               : std::string{};
}
