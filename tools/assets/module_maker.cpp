// "vompa.mod": the synthesized instruments and the song's notation, laid out as a module.
#include <stdexcept>

#include "tools/assets/asset.h"
#include "tools/assets/module_format.h"
#include "tools/assets/module_notation.h"
#include "tools/assets/module_samples.h"
#include "tools/assets/module_song.h"

namespace {

AssetOutput make_vompa_module()
{
    const std::vector<Instrument> instruments = make_instruments();
    std::vector<std::string> aliases;
    Module module;
    for (const Instrument& i : instruments) {
        aliases.push_back(i.alias);
        module.samples.push_back(i.sample);
    }
    ParsedSong song = parse_song(vompa_song_text, aliases);
    module.title = song.title;
    module.patterns = std::move(song.patterns);
    module.order = std::move(song.order);
    module.restart_position = song.restart_position;
    return {write_module(module), {}};
}

const bool registered = register_asset("vompa.mod", make_vompa_module);

}  // namespace
