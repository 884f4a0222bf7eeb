// Writes the manual page: the page's text (dist/vompa.6) with its options' section made from
// the program's own option texts, the ones --help prints.
//   manual_page TEMPLATE OUTPUT
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
    const std::string marker = ".\\\" @OPTIONS@\n";
    const auto at = text.find(marker);
    if (!in || at == std::string::npos) {
        std::fprintf(stderr, "manual_page: %s has no line %s", argv[1], marker.c_str());
        return 1;
    }
    text.replace(at, marker.size(), manual_page_options());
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
    std::filesystem::rename(partial, argv[2]);
    return 0;
}
