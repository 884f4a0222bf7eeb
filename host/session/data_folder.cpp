#include "host/session/data_folder.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "show/show_view.h"

namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 2> show_files = {"vompa.mod", "chin"};

std::string started_in;
std::vector<std::string> looked_in;  // the folders tried, the one entered last

// The entry of `folder` the show would open for `name`: DOS names match in any case.
std::string find_entry(const std::string& folder, const char* name)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir) return {};
    std::string found;
    while (const dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name) != 0) continue;
        found = entry->d_name;
        if (found == name) break;
    }
    closedir(dir);
    return found;
}

bool holds_show_files(const std::string& folder)
{
    for (const char* name : show_files)
        if (find_entry(folder, name).empty()) return false;
    return true;
}

std::string absolute(const std::string& path)
{
    if (path.empty()) return path;
    std::string full = (fs::path(started_in) / path).lexically_normal().string();
    while (full.size() > 1 && full.back() == '/') full.pop_back();
    return full;
}

std::string program_folder()
{
    std::error_code failed;
    const fs::path program = fs::read_symlink("/proc/self/exe", failed);
    return failed ? std::string{} : program.parent_path().string();
}

std::string with_thousands(std::uintmax_t n)
{
    std::string digits = std::to_string(n);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

// "in /a (and not in /b, /c)"
std::string where(const std::string& folder)
{
    std::string text = "in " + folder;
    std::string others;
    for (const std::string& f : looked_in)
        if (f != folder) others += (others.empty() ? "" : ", ") + f;
    return others.empty() ? text : text + " (nor in " + others + ")";
}

}  // namespace

std::vector<std::string> installed_data_folders()
{
    std::vector<std::string> folders;
    if (const std::string bin = program_folder(); !bin.empty())
        folders.push_back((fs::path(bin) / VOMPA_DATA_FROM_BIN).lexically_normal().string());
    if (folders.empty() || folders.front() != VOMPA_DATA_DIR) folders.push_back(VOMPA_DATA_DIR);
    return folders;
}

bool enter_data_folder(HostOptions& options, std::string& error)
{
    std::error_code failed;
    started_in = fs::current_path(failed).string();
    if (failed) {
        // A folder removed while a shell stood in it: relative names mean nothing there.
        error = "cannot find the current folder (was it removed?): " + failed.message() +
                "; run vompa from a folder that exists";
        return false;
    }
    options.trace_path = absolute(options.trace_path);
    options.wav_path = absolute(options.wav_path);
    options.record_path = absolute(options.record_path);
    for (Screenshot& s : options.screenshots) s.path = absolute(s.path);

    looked_in.clear();
    std::string chosen = started_in;
    if (!options.data_dir.empty()) {
        chosen = absolute(options.data_dir);
    } else if (!holds_show_files(started_in)) {
        for (const std::string& folder : installed_data_folders()) {
            looked_in.push_back(folder);
            if (holds_show_files(folder)) {
                chosen = folder;
                break;
            }
        }
    }
    looked_in.insert(looked_in.begin(), chosen);
    if (chdir(chosen.c_str()) != 0) {
        error = "--data: cannot enter the folder \"" + options.data_dir + "\": " + std::strerror(errno);
        return false;
    }
    return true;
}

const std::string& start_folder() { return started_in; }

std::vector<std::string> show_input_files()
{
    std::vector<std::string> files;
    const std::string folder = looked_in.empty() ? started_in : looked_in.front();
    for (const char* name : show_files)
        if (const std::string entry = find_entry(folder, name); !entry.empty())
            files.push_back((fs::path(folder) / entry).string());
    return files;
}

std::string unloadable_file_advice(const std::string& console)
{
    if (console.find("Couldn't allocate memory for the program!") != std::string::npos) {
        std::string why = "the show ran out of memory (its machine has 16 MB)";
        std::error_code failed;
        const std::string folder = looked_in.empty() ? started_in : looked_in.front();
        if (const std::string entry = find_entry(folder, "vompa.mod"); !entry.empty())
            if (const std::uintmax_t size = fs::file_size(fs::path(folder) / entry, failed); !failed)
                why += "; \"" + entry + "\" in " + folder + " is " + with_thousands(size) + " bytes";
        return why;
    }
    const char* name = nullptr;
    for (const char* n : show_files)
        if (console.find(std::string("Couldn't load ") + n + "!") != std::string::npos) name = n;
    if (!name) return {};
    const std::string folder = looked_in.empty() ? started_in : looked_in.front();
    const std::uintmax_t needed =
        name == std::string("chin") ? show_view::picture_file_size() : show_view::module_header_size();
    const std::string entry = find_entry(folder, name);
    std::string state;
    struct stat info;
    if (entry.empty()) {
        state = std::string("there is no \"") + name + "\" " + where(folder);
    } else if (stat((fs::path(folder) / entry).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        state = "\"" + entry + "\" in " + folder + " is not a file the show can read";
    } else if (static_cast<std::uintmax_t>(info.st_size) < needed) {
        state = "\"" + entry + "\" in " + folder + " is too short (" +
                with_thousands(static_cast<std::uintmax_t>(info.st_size)) + " bytes, at least " +
                with_thousands(needed) + " needed)";
    } else {
        state = "\"" + entry + "\" in " + folder + " cannot be read";
    }
    return state + "; run vompa where \"vompa.mod\" and \"chin\" are (data/ in the source tree), or give their folder "
                   "with --data DIR";
}
