#include "host/session/key_table.h"

#include <algorithm>

namespace {

constexpr std::string_view digits = "0123456789";

// roff takes a leading "." or "'" as a request and "\" as an escape; "-" is a hyphen
// unless escaped.
std::string roff(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

}  // namespace

std::vector<std::string_view> split_keys(std::string_view keys)
{
    std::vector<std::string_view> out;
    for (std::size_t at = 0;;) {
        const std::size_t comma = keys.find(", ", at);
        const std::string_view key =
            keys.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
        if (key.size() == 3 && key[1] == '-' && key[0] >= '0' && key[0] < key[2] && key[2] <= '9')
            for (char c = key[0]; c <= key[2]; ++c) out.push_back(std::string_view(&digits[c - '0'], 1));
        else out.push_back(key);
        if (comma == std::string_view::npos) return out;
        at = comma + 2;
    }
}

std::string key_usage_text()
{
    // As the options above it: the keys in the first 24 columns (on a line of their own
    // when longer), what they do wrapped at 80.
    constexpr std::size_t column = 26, line_width = 80;
    std::string out = "Keys in the window:\n";
    for (const KeyHelp& k : key_table) {
        std::string line = "  " + std::string(k.keys);
        if (line.size() + 1 > column) {
            out += line + '\n';
            line.clear();
        }
        line.resize(column, ' ');
        std::string_view rest = k.does;
        while (!rest.empty()) {
            std::size_t take = rest.size();
            if (column + take > line_width) take = rest.rfind(' ', line_width - column);
            line += rest.substr(0, take);
            out += line + '\n';
            rest.remove_prefix(std::min(rest.size(), take + 1));
            line.assign(column, ' ');
        }
    }
    return out;
}

std::string key_manual_section()
{
    std::string out = ".SH KEYS\nIn the window:\n";
    for (const KeyHelp& k : key_table) {
        out += ".TP\n";
        const std::vector<std::string_view> keys = split_keys(k.keys);
        // .BR alternates bold and roman: the keys bold, the commas between them not.
        out += keys.size() == 1 ? ".B" : ".BR";
        for (std::size_t i = 0; i < keys.size(); ++i) {
            out += " \"" + roff(keys[i]) + "\"";
            if (i + 1 < keys.size()) out += " \", \"";
        }
        out += '\n' + roff(k.does) + '\n';
    }
    return out;
}

std::string key_markdown_table()
{
    std::string out = "| key | does |\n|---|---|\n";
    for (const KeyHelp& k : key_table) {
        out += "| ";
        out += k.keys;
        out += " | ";
        out += k.does;
        out += " |\n";
    }
    return out;
}
