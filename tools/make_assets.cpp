// Writes every built-in asset into a folder (normally data/), and with --preview DIR also
// a PNG of each picture for review.
//   make_assets OUT_DIR [--preview PREVIEW_DIR] [--only FILE_NAME]
#include <cstdio>
#include <string>

#include "support/png.h"
#include "tools/assets/asset.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_assets OUT_DIR [--preview PREVIEW_DIR] [--only FILE_NAME]\n");
        return 2;
    }
    const std::string out_dir = argv[1];
    std::string preview_dir, only;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--preview") preview_dir = argv[i + 1];
        else if (flag == "--only") only = argv[i + 1];
    }
    int failures = 0;
    for (const RegisteredAsset& asset : registered_assets()) {
        if (!only.empty() && asset.file_name != only) continue;
        const AssetOutput made = asset.maker();
        const std::string path = out_dir + "/" + asset.file_name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(made.bytes.data(), 1, made.bytes.size(), f) != made.bytes.size()) {
            std::fprintf(stderr, "make_assets: cannot write %s\n", path.c_str());
            ++failures;
        }
        if (f) std::fclose(f);
        if (!preview_dir.empty())
            for (const PreviewImage& p : made.previews)
                if (!write_png(preview_dir + "/" + p.name, p.width, p.height, p.rgb)) ++failures;
    }
    return failures ? 1 : 0;
}
