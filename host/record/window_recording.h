// R in the window: a recording of the show from the retrace on screen at the first press
// to the one on screen at the second (or the show's end), made by the program itself run
// headless in a child process, exactly as
// `vompa --headless --start-at fFIRST --max-frames LAST --record FILE` makes it: the
// window goes on undisturbed while the child runs the show in virtual time.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/session/options.h"

class WindowRecording {
public:
    WindowRecording() = default;
    ~WindowRecording();  // a child still at work is left to finish its file
    WindowRecording(const WindowRecording&) = delete;
    WindowRecording& operator=(const WindowRecording&) = delete;

    // Notes the first retrace; the recording is made once its last is known.
    void begin(std::int64_t first_frame) { first_ = first_frame; }
    bool marking() const { return first_.has_value(); }
    // The last retrace: starts `program` (this program, own_program()) as the child that
    // writes the next free "vompa-NNNN.mkv" in `folder`. False (with the reason in
    // `error`) when it cannot be started.
    bool end(std::int64_t last_frame, const HostOptions& options, const std::string& folder, const std::string& program,
             std::string& error);
    bool writing() const { return pid_ > 0; }
    // Once the child has finished: what to tell the viewer (the file's full path, or why
    // there is none). Nothing while it works; `wait` waits for it.
    std::optional<std::string> poll(bool wait = false);

    // The child's command line, for a recording of retraces first..last into `path`.
    static std::vector<std::string> arguments(const HostOptions& options, std::int64_t first, std::int64_t last,
                                              const std::string& path);

    // The program this process runs, as the kernel knows it (empty when unknown).
    static std::string own_program();

private:
    std::optional<std::int64_t> first_;
    std::int64_t first_written_ = 0, last_written_ = 0;
    pid_t pid_ = -1;
    std::string path_, log_path_;
};
