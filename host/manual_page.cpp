// Writes the manual page: the page's text (dist/vompa.6) with its options' section made from
// the program's own option texts, the ones --help prints, and its KEYS section from the key
// table, the one --help and the window's help list.
//   manual_page TEMPLATE OUTPUT
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/session/key_table.h"
#include "host/session/options.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: manual_page TEMPLATE OUTPUT\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream page;
    page << in.rdbuf();
    std::string text = page.str();
    struct Section {
        std::string marker, text;
    };
    const std::array sections{Section{".\\\" @OPTIONS@\n", manual_page_options()},
                              Section{".\\\" @KEYS@\n", key_manual_section()}};
    for (const Section& s : sections) {
        const auto at = text.find(s.marker);
        if (!in || at == std::string::npos) {
            std::fprintf(stderr, "manual_page: %s has no line %s", argv[1], s.marker.c_str());
            return 1;
        }
        text.replace(at, s.marker.size(), s.text);
    }
    // Written beside the output and renamed when complete.
    const std::string partial = std::string(argv[2]) + ".part";
    {
        std::ofstream out(partial, std::ios::binary);
        out << text;
        if (!out.flush()) {
            std::fprintf(stderr, "manual_page: cannot write %s\n", partial.c_str());
            std::filesystem::remove(partial);
            return 1;
        }
    }
    std::error_code failed;
    std::filesystem::rename(partial, argv[2], failed);
    if (failed) {
        std::fprintf(stderr, "manual_page: cannot write %s: %s\n", argv[2], failed.message().c_str());
        std::filesystem::remove(partial);
        return 1;
    }
    return 0;
}
