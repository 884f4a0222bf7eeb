// What the machine's thread and the window's thread hand each other, behind a lock of its
// own: every member either thread touches is reached through a method that takes it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "host/session/part_map.h"
#include "host/window/calm_frames.h"
#include "host/window/present_stats.h"

class Mailbox {
public:
    // ---- The machine's thread ---------------------------------------------------------
    struct Frame {
        std::int64_t frame = 0;
        unsigned song_position = 0, song_row = 0;
        std::optional<double> sound_lag;
        std::optional<LandedSeek> seek;                    // the first frame of a run to a retrace
        bool under_way = false;                            // the show is in graphics
        const std::vector<std::int64_t>* parts = nullptr;  // when the parts seen have changed
    };
    // Hands over a retrace's frame and screen; returns the keys waiting for the emulated
    // keyboard (set-1 codes), which it hands on.
    std::vector<std::uint8_t> post(const Frame& frame, std::span<const std::uint8_t, 64000> pixels,
                                   std::span<const std::uint8_t, 768> dac);
    // The part map the machine's thread made for --start-at.
    void set_map(const PartMap& map);
    // The pictures before a seek are not blended into those after it (the calm view).
    void forget_calm();

    // ---- The window's thread ----------------------------------------------------------
    struct Taken {
        bool fresh = false;  // a frame came since the last take, with the show under way
        bool under_way = false;
        std::int64_t frame = 0;
        unsigned song_position = 0, song_row = 0;
        std::optional<LandedSeek> seek;
        std::optional<double> sound_lag;
    };
    // What came since the last take; a fresh picture becomes the shown one.
    Taken take();
    // The picture last taken (the window thread's own copy).
    const std::uint8_t* shown_pixels() const { return shown_pixels_.data(); }
    const std::uint8_t* shown_dac() const { return shown_dac_.data(); }
    void press_key(std::uint8_t code);
    std::optional<PartMap> map() const;
    std::vector<std::int64_t> parts_seen() const;
    std::int64_t frame() const;
    // Whether the picture last taken is the calm view's, and that picture.
    bool calm_showing() const { return calm_.showing(); }
    const ScreenRgb& calm_shown() const { return calm_.shown(); }

    // ---- Either thread ----------------------------------------------------------------
    std::atomic<int> stop_status{-1};  // >= 0: end the run at the next retrace
    std::atomic<bool> show_finished{false};
    std::atomic<bool> shut_down{false};  // the show returned to DOS (not stopped by the host)
    std::atomic<int> status{0};
    // The calm view on or off (--calm, the key C).
    void set_calm(bool on) { calm_.set(on); }
    bool calm_on() const { return calm_.on(); }

private:
    mutable std::mutex lock_;
    std::array<std::uint8_t, 64000> pixels_{};
    std::array<std::uint8_t, 768> dac_{};
    std::uint64_t picture_number_ = 0;  // counts the pictures that differed from the one before
    Frame frame_;
    bool frame_ready_ = false;
    bool under_way_seen_ = false;
    std::vector<std::uint8_t> keys_;
    std::optional<PartMap> map_;
    std::vector<std::int64_t> parts_seen_;  // where the parts began in the run being shown
    CalmFrames calm_;

    // The window thread's alone.
    std::array<std::uint8_t, 64000> shown_pixels_{};
    std::array<std::uint8_t, 768> shown_dac_{};
    std::uint64_t shown_number_ = 0;
};
