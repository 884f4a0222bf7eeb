// The keyboard controller's data port (60h) and its interrupt (line 1). A key event
// latches its set-1 scan code (break = make + 80h) and raises line 1; reading the port
// again without a new key returns the same byte. Like the controller, it holds further
// codes back until the latched one has been read.
#pragma once

#include <cstdint>
#include <deque>

#include "pc/clock.h"

namespace pc {

struct Keyboard {
    std::uint8_t data = 0;
    bool output_full = false;
    // Scan codes waiting to be latched, each at its time.
    struct Event {
        Time time;
        std::uint8_t scan_code;
    };
    std::deque<Event> queue;

    bool handles(std::uint16_t port) const { return port == 0x60; }
    std::uint8_t read()
    {
        output_full = false;
        return data;
    }
    Time next_event() const { return queue.empty() || output_full ? never : queue.front().time; }
    // Latches the next queued code; the machine then raises line 1.
    void deliver_next()
    {
        data = queue.front().scan_code;
        queue.pop_front();
        output_full = true;
    }
};

}  // namespace pc
