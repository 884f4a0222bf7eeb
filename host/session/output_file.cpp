/*
 * Vets the paths the outputs are to go to, then writes each one so that its target changes only on
 * success. An OutputFile goes through claim, then open or begin, then commit; discard undoes
 * begin, and claim, begin and the destructor run it too. Its state is one of two: pipe_fd_ holds a
 * pipe that takes the bytes directly, or path_ names the target and temporary_ the file beside it,
 * empty when there is none.
 */
#include "host/session/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "host/session/data_folder.h"

namespace {

namespace fs = std::filesystem;

// The file a path finally names (links followed), where it exists.
std::string resolved(const std::string& path)
{
    // canonical fails for a file that does not exist yet; the path then comes back as it was
    // given.
    std::error_code failed;
    const fs::path target = fs::canonical(path, failed);
    return failed ? path : target.string();
}

const char* kind_of(mode_t mode)
{
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISFIFO(mode)) return "a pipe";
    return "not a regular file";
}

std::string refused(const char* option, const std::string& path, const std::string& why)
{
    return std::string(option) + " \"" + path + "\" " + why + ": nothing written";
}

}  // namespace

std::string output_refusal(const char* option, const std::string& path, OutputNeeds needs)
{
    // stat follows links, so a link is judged by the file it leads to.
    struct stat target {};
    if (stat(path.c_str(), &target) != 0) return {};  // a new file, made when written
    for (const std::string& input : show_input_files()) {
        struct stat in {};
        // The same device and inode mean the same file under any spelling, hard links included,
        // which comparing the paths as text would miss. An input that is not there is passed over.
        if (stat(input.c_str(), &in) == 0 && in.st_dev == target.st_dev && in.st_ino == target.st_ino)
            return refused(option, path,
                           "is the show's own file \"" + fs::path(input).filename().string() + "\" in " +
                               fs::path(input).parent_path().string());
    }
    // Comes after the loop because a file of the show can be a regular file too and would be let
    // through here.
    if (S_ISREG(target.st_mode)) return {};
    if (S_ISFIFO(target.st_mode) && needs == OutputNeeds::seeking)
        return std::string(option) + " needs a file, not a pipe or a terminal (it is completed at the end): \"" + path +
               "\"";
    if (S_ISFIFO(target.st_mode)) return {};
    return refused(option, path, std::string("is ") + kind_of(target.st_mode) + ", not a file");
}

std::string first_output_refusal(const HostOptions& options)
{
    struct Output {
        const char* option;
        // Refers into the caller's options, which outlive this list.
        const std::string& path;
        OutputNeeds needs;
    };
    std::vector<Output> outputs;
    if (!options.trace_path.empty()) outputs.push_back({"--trace", options.trace_path, OutputNeeds::stream});
    if (!options.wav_path.empty()) outputs.push_back({"--wav", options.wav_path, OutputNeeds::seeking});
    if (!options.record_path.empty()) outputs.push_back({"--record", options.record_path, OutputNeeds::seeking});
    for (const Screenshot& shot : options.screenshots)
        outputs.push_back({"--screenshot", shot.path, OutputNeeds::stream});
    // Each output is checked alone, then against those before it, so the later of a pair is
    // refused: with --trace x and --wav x the message is about --wav and names --trace as the
    // other.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const Output& o = outputs[i];
        if (std::string why = output_refusal(o.option, o.path, o.needs); !why.empty()) return why;
        for (std::size_t j = 0; j < i; ++j)
            if (resolved(outputs[j].path) == resolved(o.path))
                return refused(o.option, o.path, std::string("is also the file of ") + outputs[j].option);
    }
    return {};
}

std::string OutputFile::claim(const char* option, const std::string& path, OutputNeeds needs)
{
    // A second claim first lets go of what the earlier one held. path_ stays empty on a refusal,
    // so claimed() is then false.
    discard();
    if (pipe_fd_ >= 0) ::close(pipe_fd_);
    pipe_fd_ = -1;
    path_.clear();
    if (std::string why = output_refusal(option, path, needs); !why.empty()) return why;
    struct stat target {};
    if (stat(path.c_str(), &target) == 0 && S_ISFIFO(target.st_mode)) {
        // Opening a pipe for writing waits for a reader; without O_NONBLOCK nobody would
        // ever come to end that wait.
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return refused(option, path, errno == ENXIO ? "is a pipe nobody reads" : "is a pipe that cannot be opened");
        // Once open, the pipe blocks again, so that writes wait for a slow reader instead of
        // failing with EAGAIN. Duplicated descriptors share this flag, so the streams from open()
        // block as well.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        pipe_fd_ = fd;
        path_ = path;
        return {};
    }
    // A link is followed: the file it names is replaced, the link stays.
    path_ = resolved(path);
    return {};
}

std::string OutputFile::begin()
{
    if (pipe_fd_ >= 0) return path_;
    discard();
    // mkstemps fills in the X's in place, so it needs a writable, terminated buffer; 5 is the
    // length of ".part". The name starts with the whole target path, which keeps both in one
    // folder and lets commit rename within one file system.
    std::vector<char> name(path_.begin(), path_.end());
    for (const char c : std::string(".XXXXXX.part")) name.push_back(c);
    name.push_back('\0');
    const int fd = mkstemps(name.data(), 5);
    if (fd < 0) return {};
    ::close(fd);
    temporary_ = name.data();
    return temporary_;
}

std::FILE* OutputFile::open(const char* mode)
{
    if (pipe_fd_ >= 0) {
        // The caller's fclose closes only this duplicate; pipe_fd_ stays open, and the reader
        // meets no end of file yet.
        const int fd = fcntl(pipe_fd_, F_DUPFD_CLOEXEC, 0);
        return fd < 0 ? nullptr : fdopen(fd, mode);
    }
    const std::string name = begin();
    if (name.empty()) return nullptr;
    std::FILE* file = std::fopen(name.c_str(), mode);
    if (!file) {
        // discard's unlink may overwrite errno, which the caller reads for the reason.
        const int reason = errno;
        discard();
        errno = reason;
    }
    return file;
}

bool OutputFile::commit()
{
    if (pipe_fd_ >= 0) return true;
    if (temporary_.empty()) return false;
    // The permissions a plain new file would get (an existing one keeps its own), given
    // only now: the temporary file is private while it is written.
    struct stat existing {};
    mode_t mode = 0;
    if (stat(path_.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        // The mask can be read only by setting it, so it is put back at once. With a mask of 022 a
        // new file gets 0666 & ~022 = 0644.
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    if (mode != 0) chmod(temporary_.c_str(), mode);
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        const int reason = errno;
        discard();
        errno = reason;
        return false;
    }
    // The name now belongs to no file, so the destructor's discard must find nothing to remove.
    temporary_.clear();
    return true;
}

OutputFile::~OutputFile()
{
    discard();
    if (pipe_fd_ >= 0) ::close(pipe_fd_);
}

void OutputFile::discard()
{
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}
