// Whole files compressed with gzip, through zlib (stored expected outputs are kept so).
#pragma once

#include <string>
#include <string_view>

bool read_gzip_file(const std::string& path, std::string& text);
bool write_gzip_file(const std::string& path, std::string_view text);
