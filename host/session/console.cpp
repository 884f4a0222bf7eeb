#include "host/session/console.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "pc/firmware/firmware.h"

namespace {

std::mutex lock;
std::string written;             // the console's text, a few hundred bytes at most
bool console_line_open = false;  // its last text did not end with a line break
bool status_line_open = false;

bool same_file(int a, int b)
{
    struct stat x, y;
    return fstat(a, &x) == 0 && fstat(b, &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino &&
           x.st_rdev == y.st_rdev;
}

// With the lock held: standard error at the start of a line.
void start_line()
{
    if (status_line_open || (console_line_open && same_file(STDOUT_FILENO, STDERR_FILENO))) std::fputc('\n', stderr);
    status_line_open = false;
    console_line_open = false;
}

}  // namespace

void install_console()
{
    pc::set_console_output([](std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        if (text.empty()) return;
        std::lock_guard guard(lock);
        written.append(text);
        console_line_open = text.back() != '\n';
    });
}

std::string console_text_so_far()
{
    std::lock_guard guard(lock);
    return written;
}

void host_line(const char* format, ...)
{
    std::lock_guard guard(lock);
    start_line();
    std::va_list arguments;
    va_start(arguments, format);
    std::fputs("vompa: ", stderr);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    va_end(arguments);
}

void status_line(const std::string& text)
{
    std::lock_guard guard(lock);
    if (!status_line_open) start_line();
    std::fprintf(stderr, "\rvompa: %s\033[K", text.c_str());
    std::fflush(stderr);
    status_line_open = true;
}

void end_status_line()
{
    std::lock_guard guard(lock);
    if (status_line_open) std::fputc('\n', stderr);
    status_line_open = false;
}
