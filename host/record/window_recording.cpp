#include "host/record/window_recording.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/record/screenshot.h"

extern char** environ;

namespace {

std::string last_lines(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    while (!s.empty() && s.back() == '\n') s.pop_back();
    const std::size_t keep = 600;
    return s.size() > keep ? s.substr(s.size() - keep) : s;
}

}  // namespace

std::string WindowRecording::own_program()
{
    std::array<char, PATH_MAX> path{};
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
    return n > 0 ? std::string(path.data(), static_cast<std::size_t>(n)) : std::string();
}

std::vector<std::string> WindowRecording::arguments(const HostOptions& options, std::int64_t first, std::int64_t last,
                                                    const std::string& path)
{
    std::vector<std::string> a{"vompa",        "--headless",         "--start-at", "f" + std::to_string(first),
                               "--max-frames", std::to_string(last), "--record",   path};
    if (options.record_rate) a.insert(a.end(), {"--record-rate", std::to_string(options.record_rate)});
    if (options.record_width)
        a.insert(a.end(),
                 {"--record-size", std::to_string(options.record_width) + "x" + std::to_string(options.record_height)});
    if (!options.data_dir.empty()) a.insert(a.end(), {"--data", options.data_dir});
    if (options.calm) a.emplace_back("--calm");
    if (options.no_card) a.emplace_back("--no-card");
    else if (options.card) a.insert(a.end(), {"--card", *options.card});
    return a;
}

WindowRecording::~WindowRecording()
{
    // The file is worth finishing: the child goes on alone and renames it when complete.
    if (pid_ > 0 && !log_path_.empty()) ::unlink(log_path_.c_str());
}

bool WindowRecording::end(std::int64_t last_frame, const HostOptions& options, const std::string& folder,
                          const std::string& program, std::string& error)
{
    if (!first_ || pid_ > 0) return false;
    first_written_ = *first_;
    last_written_ = std::max(*first_, last_frame);
    first_.reset();
    path_ = next_free_name(folder, ".mkv");
    if (path_.empty() || program.empty()) {
        error = path_.empty() ? "no free name for a recording in " + folder : "cannot find the program to record with";
        return false;
    }
    const char* temporary = std::getenv("TMPDIR");
    std::string log = std::string(temporary && *temporary ? temporary : "/tmp") + "/vompa-recording-XXXXXX";
    const int log_fd = ::mkstemp(log.data());
    if (log_fd < 0) {
        error = std::string("cannot make a file for the recording's messages: ") + std::strerror(errno);
        return false;
    }
    log_path_ = log;
    const std::vector<std::string> args = arguments(options, first_written_, last_written_, path_);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, log_fd, 2);
    // In the folder the program was started in, where --data means what the user meant.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const int failed = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(log_fd);
    if (failed != 0) {
        pid_ = -1;
        ::unlink(log_path_.c_str());
        error = std::string("cannot start the recording: ") + std::strerror(failed);
        return false;
    }
    return true;
}

std::optional<std::string> WindowRecording::poll(bool wait)
{
    if (pid_ <= 0) return std::nullopt;
    int status = 0;
    pid_t done = 0;
    do done = ::waitpid(pid_, &status, wait ? 0 : WNOHANG);
    while (done < 0 && errno == EINTR);
    if (done == 0) return std::nullopt;
    pid_ = -1;
    const std::string messages = last_lines(log_path_);
    ::unlink(log_path_.c_str());
    log_path_.clear();
    // --max-frames ends the run with status 3; the show's own end, before it, with 0.
    const bool made = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3);
    if (made && ::access(path_.c_str(), F_OK) == 0)
        return "recorded retraces " + std::to_string(first_written_) + " to " + std::to_string(last_written_) + " as " +
               path_;
    return "the recording of retraces " + std::to_string(first_written_) + " to " + std::to_string(last_written_) +
           " failed" + (messages.empty() ? std::string() : ":\n" + messages);
}
