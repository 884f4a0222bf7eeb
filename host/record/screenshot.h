// Screenshots as the window shows the screen: 4:3, scaled with nearest neighbour (the
// window's F12 key).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/session/screen_rgb.h"

constexpr int screenshot_width = 1600;  // 5 x 6: whole factors, exactly 4:3
constexpr int screenshot_height = 1200;

// The 320 x 200 RGB screen at width x height: each target pixel takes the source pixel
// under its centre.
std::vector<std::uint8_t> scale_nearest(std::span<const std::uint8_t> screen, int width, int height);

// The first "vompa-NNNN.png" (from 0001) that does not exist in `folder`; empty when all
// are taken. The same for another extension (".mkv").
std::string next_screenshot_name(const std::string& folder);
std::string next_free_name(const std::string& folder, const char* extension);
// The folder the program was started in, where screenshots and recordings go.
std::string output_folder();

// Saves the screen as the next free name in the folder the program was started in;
// returns its full path, or an empty string when it could not be written.
std::string save_screenshot(const ScreenRgb& screen);
