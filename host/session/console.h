// The show's console on standard output and the host's own lines on standard error. When
// both reach the same place (a terminal, one log file), a host line starts on a line of
// its own even when the console's last text did not end one ("klov [.]oooo" then
// "vompa: ..."), without adding anything to the console's text.
#pragma once

#include <string>

// Routes the firmware's console to standard output and follows what it wrote.
void install_console();
// Everything the console has written since install_console.
std::string console_text_so_far();

// "vompa: " + the formatted text + a line break on standard error, on a line of its own.
void host_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
// On a terminal: "vompa: " + `text` as a line rewritten in place by the next one; a
// host_line or end_status_line ends it.
void status_line(const std::string& text);
void end_status_line();
