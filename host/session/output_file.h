// An output file of the run (a trace, a WAV file, a screenshot, a recording). Its target
// is checked before the show starts: one of the show's own files, a folder, a device or
// a named pipe nobody reads is refused. It is written under a temporary name beside the
// target and renamed into place only when complete, so a failed or interrupted output
// leaves nothing half-written, and nothing but its own temporary file is ever removed.
// A named pipe (or a pipe reached through /dev/stdout) that has a reader is written
// directly.
#pragma once

#include <cstdio>
#include <string>

#include "host/session/options.h"

enum class OutputNeeds {
    stream,  // written from start to end: a pipe will do
    seeking  // rewound to finish it (a WAV header, a video container): a file only
};

// Why `path` may not be an output given with `option`, or empty when it may. A named
// pipe is not opened here (see OutputFile::claim).
std::string output_refusal(const char* option, const std::string& path, OutputNeeds needs);

// The first refusal among all the outputs the options ask for (two that name the same file
// included), or empty. A host checks them all before it starts anything.
std::string first_output_refusal(const HostOptions& options);

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Takes `path` for an output given with `option`: empty when taken, else why not. A
    // named pipe is taken only when it has a reader, and held open from now until this
    // output is destroyed, so the reader sees one stream.
    std::string claim(const char* option, const std::string& path, OutputNeeds needs);
    bool claimed() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

    // Opens the stream to write the output to: a fresh temporary file beside the target,
    // or the pipe. Null (errno set) when it cannot be made. The caller closes it.
    std::FILE* open(const char* mode);
    // Where open() writes, for writers that open by name (the PNG writer).
    std::string begin();
    // After the stream was closed without error: the temporary file takes the target's
    // name. False, with errno and the temporary file removed, when that fails.
    bool commit();
    // Removes the temporary file, if there is one.
    void discard();

private:
    std::string path_;
    std::string temporary_;
    int pipe_fd_ = -1;  // the named pipe held open, or -1
};
