// The part map made by a child process: the whole run in virtual time it takes happens
// beside the show this process is playing, which goes on undisturbed meanwhile.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "host/session/options.h"
#include "host/session/part_map.h"

class PartMapChild {
public:
    PartMapChild() = default;
    ~PartMapChild();  // a child still at work is ended
    PartMapChild(const PartMapChild&) = delete;
    PartMapChild& operator=(const PartMapChild&) = delete;

    // Starts mapping the show as `options` run it; false when no child could be started.
    bool start(const HostOptions& options);
    bool running() const { return pid_ > 0; }
    // Once the child has finished: its map, or nothing when it failed. Nothing while it works.
    std::optional<PartMap> poll(bool& failed);

private:
    pid_t pid_ = -1;
    int from_child_ = -1;
    std::string received_;
};

// The map as the child hands it over, and back.
std::string encode_part_map(const PartMap& map);
std::optional<PartMap> decode_part_map(const std::string& bytes);
