#include "tests/data/module_file.h"

#include <algorithm>

#include "tests/support/machine_fixture.h"

int ModuleFileView::pattern_count() const
{
    int highest = 0;
    for (int i = 0; i < 128; ++i) highest = std::max(highest, order(i));
    return highest + 1;
}

std::uint32_t ModuleFileView::sample_words(int sample) const
{
    const std::size_t at = 20 + 30 * static_cast<std::size_t>(sample - 1) + 22;
    return static_cast<std::uint32_t>(bytes.at(at) << 8 | bytes.at(at + 1));
}

ModuleFileView read_module_file(const std::string& path)
{
    const std::string text = read_file(path);
    return {std::vector<std::uint8_t>(text.begin(), text.end())};
}

std::string committed_module_path() { return std::string(VOMPA_SOURCE_DIR) + "/data/vompa.mod"; }
