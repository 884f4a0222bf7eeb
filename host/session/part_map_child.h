// The part map made by a child process: the whole run in virtual time it takes happens
// beside the show this process is playing, which goes on undisturbed meanwhile.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>

#include "host/session/options.h"
#include "host/session/part_map.h"
#include "host/session/preview_store.h"

class PartMapChild {
public:
    PartMapChild() = default;
    ~PartMapChild();  // a child still at work is ended
    PartMapChild(const PartMapChild&) = delete;
    PartMapChild& operator=(const PartMapChild&) = delete;

    // Starts mapping the show as `options` run it, keeping the previews a drag along the
    // timeline shows when `previews`; false when no child could be started.
    bool start(const HostOptions& options, bool previews = false);
    bool running() const { return pid_ > 0; }
    // Once the child has finished: its map, or nothing when it failed. Nothing while it works.
    std::optional<PartMap> poll(bool& failed);
    // After poll gave the map: the previews, when they were asked for (once).
    std::optional<PreviewStore> take_previews() { return std::exchange(previews_, std::nullopt); }

private:
    pid_t pid_ = -1;
    int from_child_ = -1;
    std::string received_;
    std::optional<PreviewStore> previews_;
};

// The map as the child hands it over, and back.
std::string encode_part_map(const PartMap& map);
std::optional<PartMap> decode_part_map(const std::string& bytes);
