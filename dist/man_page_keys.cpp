// Writes the manual page: the page's source with its KEYS section taken from the
// program's key table, so that the page, --help and the window's help list the same keys.
// Usage: man_page_keys SOURCE OUTPUT (written beside OUTPUT, renamed when complete).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "host/session/key_table.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: man_page_keys SOURCE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream source;
    source << in.rdbuf();
    std::string page = source.str();
    const std::string marker = ".\\\" @KEYS@\n";
    const std::size_t at = page.find(marker);
    if (!in || at == std::string::npos) {
        std::cerr << "man_page_keys: " << argv[1] << " has no line " << marker;
        return 1;
    }
    page.replace(at, marker.size(), key_manual_section());
    const std::string partial = std::string(argv[2]) + ".part";
    {
        std::ofstream out(partial, std::ios::binary);
        out << page;
        if (!out.flush()) {
            std::cerr << "man_page_keys: cannot write " << partial << "\n";
            std::remove(partial.c_str());
            return 1;
        }
    }
    if (std::rename(partial.c_str(), argv[2]) != 0) {
        std::cerr << "man_page_keys: cannot write " << argv[2] << "\n";
        std::remove(partial.c_str());
        return 1;
    }
    return 0;
}
