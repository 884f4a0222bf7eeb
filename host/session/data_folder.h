// Where the show's two files are read from. The show opens "vompa.mod" and "chin" in the
// current folder, so the host makes the data folder current: the one given with --data,
// else the current folder when it holds both files, else the installed data folder. The
// output paths are made absolute first, so that they still name what the user meant.
#pragma once

#include <string>
#include <vector>

#include "host/session/options.h"

// The installed data folder: share/vompa beside the program's bin folder, then the one
// under the prefix the program was built for.
std::vector<std::string> installed_data_folders();

// Makes the output paths absolute against the current folder, then enters the data
// folder. False, with `error`, when --data names no folder that can be entered.
bool enter_data_folder(HostOptions& options, std::string& error);

// The folder the program was started in, absolute (where F12 saves its pictures).
const std::string& start_folder();

// The show's two files in the data folder, as they are there (absolute; those missing
// left out): no output may be one of them.
std::vector<std::string> show_input_files();

// After the show ended with `console` on its console: when it could not load one of its
// files, the host line that names the folder, the file and what to do; when it ran out of
// memory, the line that says so; otherwise empty.
std::string unloadable_file_advice(const std::string& console);
