// The generated module as the tests read it: the committed file and its fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ModuleFileView {
    std::vector<std::uint8_t> bytes;
    int song_length() const { return bytes.at(950); }
    int restart_position() const { return bytes.at(951); }
    int order(int index) const { return bytes.at(952 + static_cast<std::size_t>(index)); }
    int pattern_count() const;
    std::uint32_t sample_words(int sample) const;  // sample 1..31
    const std::uint8_t* cell(int pattern, int row, int channel) const
    {
        return &bytes.at(1084 + static_cast<std::size_t>(pattern) * 1024 + static_cast<std::size_t>(row) * 16 +
                         channel * 4u);
    }
};

ModuleFileView read_module_file(const std::string& path);
std::string committed_module_path();
