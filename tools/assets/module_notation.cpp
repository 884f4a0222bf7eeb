#include "tools/assets/module_notation.h"

#include <array>
#include <map>
#include <sstream>
#include <stdexcept>

namespace {

constexpr std::array<std::uint16_t, 36> periods = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                                   428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                                                   214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

struct Cell {
    int note = -1;  // 0..35, -1: none
    int sample = 0;
    int effect = 0;
    int param = 0;
    bool has_effect() const { return effect != 0 || param != 0; }
};
using Track = std::vector<Cell>;

class Parser {
public:
    Parser(std::string_view text, const std::vector<std::string>& instruments) : text_(text)
    {
        for (std::size_t i = 0; i < instruments.size(); ++i) instruments_[instruments[i]] = static_cast<int>(i + 1);
    }

    ParsedSong run()
    {
        std::istringstream in{std::string(text_)};
        std::string line;
        while (std::getline(in, line)) {
            ++line_number_;
            for (std::size_t i = 0; i < line.size(); ++i)  // a comment starts a word; C#2 is a note
                if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
                    line.erase(i);
                    break;
                }
            std::istringstream words(line);
            std::string head;
            if (!(words >> head)) continue;
            if (head == "end") finish_block();
            else if (block_ == Block::phrase) read_rows(words, head, phrase_);
            else if (block_ == Block::pattern) pattern_line(words, head);
            else if (head == "title") std::getline(words >> std::ws, song_.title);
            else if (head == "phrase") begin_phrase(words);
            else if (head == "pattern") begin_pattern(words);
            else if (head == "order") read_order(words);
            else if (head == "restart") song_.restart_position = static_cast<std::uint8_t>(number(words));
            else fail("unknown word " + head);
        }
        if (block_ != Block::none) fail("missing end");
        return song_;
    }

private:
    enum class Block { none, phrase, pattern };

    [[noreturn]] void fail(const std::string& what) const
    {
        throw std::runtime_error("song line " + std::to_string(line_number_) + ": " + what);
    }

    int number(std::istream& words)
    {
        int value = 0;
        if (!(words >> value)) fail("number expected");
        return value;
    }

    int instrument(const std::string& alias)
    {
        const auto it = instruments_.find(alias);
        if (it == instruments_.end()) fail("unknown instrument " + alias);
        return it->second;
    }

    void begin_phrase(std::istream& words)
    {
        block_ = Block::phrase;
        phrase_.clear();
        if (!(words >> name_)) fail("phrase name expected");
        if (phrases_.count(name_)) fail("phrase defined twice: " + name_);
        std::string inst;
        default_instrument_ = (words >> inst) && inst.size() > 1 && inst[0] == '@' ? instrument(inst.substr(1)) : 0;
    }

    void begin_pattern(std::istream& words)
    {
        block_ = Block::pattern;
        for (Track& t : channels_) t.clear();
        rows_ = module_rows;
        next_row_ = -1;
        effects_.clear();
        default_instrument_ = 0;
        if (!(words >> name_)) fail("pattern name expected");
        for (const std::string& n : song_.pattern_names)
            if (n == name_) fail("pattern defined twice: " + name_);
    }

    void pattern_line(std::istream& words, const std::string& head)
    {
        if (head.size() == 4 && head.rfind("ch", 0) == 0 && head[3] == ':' && head[2] >= '0' && head[2] <= '3') {
            std::string token;
            while (words >> token) read_token(token, channels_[static_cast<std::size_t>(head[2] - '0')]);
        } else if (head == "rows") {
            rows_ = number(words);
            std::string next;
            if (words >> next) {
                if (next != "next") fail("\"next\" expected");
                next_row_ = number(words);
            } else {
                next_row_ = 0;
            }
            if (rows_ < 1 || rows_ > module_rows || next_row_ < 0 || next_row_ > 63) fail("bad rows");
        } else if (head == "fx") {
            const int row = number(words), channel = number(words);
            std::string effect;
            if (!(words >> effect)) fail("effect expected");
            Cell c;
            parse_effect(effect, c);
            if (row < 0 || row >= module_rows || channel < 0 || channel > 3) fail("bad fx cell");
            effects_.push_back({row, channel, c.effect, c.param});
        } else {
            fail("unknown pattern line " + head);
        }
    }

    void read_rows(std::istream& words, const std::string& first, Track& track)
    {
        read_token(first, track);
        std::string token;
        while (words >> token) read_token(token, track);
    }

    void parse_effect(const std::string& hex, Cell& c)
    {
        if (hex.size() != 3) fail("effect needs three hex digits: " + hex);
        int v = 0;
        for (const char ch : hex) {
            const int d = ch >= '0' && ch <= '9' ? ch - '0' : (ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1);
            if (d < 0) fail("bad effect " + hex);
            v = v * 16 + d;
        }
        c.effect = v >> 8;
        c.param = v & 0xFF;
    }

    void read_token(const std::string& token, Track& track)
    {
        if (token == "|") return;
        if (token[0] == '.') {
            const int count = token.size() == 1 ? 1 : std::stoi(token.substr(1));
            track.insert(track.end(), static_cast<std::size_t>(count), Cell{});
            return;
        }
        if (token == "^") {
            track.push_back(Cell{-1, 0, 0xC, 0});
            return;
        }
        if (token[0] == '*') {
            insert_phrase(token.substr(1), track);
            return;
        }
        Cell c;
        std::size_t at = 0;
        if (token.size() >= 3 && token[0] >= 'A' && token[0] <= 'G') {
            static constexpr int names[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
            int semitone = names[token[0] - 'A'];
            if (token[1] == '#') ++semitone;
            else if (token[1] != '-') fail("bad note " + token);
            const int octave = token[2] - '1';
            if (octave < 0 || octave > 2) fail("octave out of range: " + token);
            c.note = octave * 12 + semitone;
            if (c.note > 35) fail("note out of range: " + token);
            at = 3;
        }
        if (at < token.size() && token[at] == '@') {
            const std::size_t slash = token.find('/', at);
            c.sample =
                instrument(token.substr(at + 1, slash == std::string::npos ? std::string::npos : slash - at - 1));
            at = slash == std::string::npos ? token.size() : slash;
        } else if (c.note >= 0) {
            c.sample = default_instrument_;
        }
        if (at < token.size()) {
            if (token[at] != '/') fail("bad cell " + token);
            parse_effect(token.substr(at + 1), c);
            at = token.size();
        }
        if (c.note < 0 && c.sample == 0 && !c.has_effect()) fail("bad cell " + token);
        track.push_back(c);
    }

    void insert_phrase(std::string reference, Track& track)
    {
        int times = 1;
        if (const auto x = reference.rfind('x');
            x != std::string::npos && x + 1 < reference.size() &&
            reference.find_first_not_of("0123456789", x + 1) == std::string::npos) {
            times = std::stoi(reference.substr(x + 1));
            reference.erase(x);
        }
        int shift = 0;
        if (const auto sign = reference.find_first_of("+-"); sign != std::string::npos) {
            shift = std::stoi(reference.substr(sign));
            reference.erase(sign);
        }
        const auto it = phrases_.find(reference);
        if (it == phrases_.end()) fail("unknown phrase " + reference);
        for (int i = 0; i < times; ++i)
            for (Cell c : it->second) {
                if (c.note >= 0) {
                    c.note += shift;
                    if (c.note < 0 || c.note > 35) fail("transposed out of range: " + reference);
                }
                track.push_back(c);
            }
    }

    void finish_block()
    {
        if (block_ == Block::phrase) phrases_[name_] = phrase_;
        else if (block_ == Block::pattern) finish_pattern();
        else fail("end without a block");
        block_ = Block::none;
    }

    void finish_pattern()
    {
        ModulePattern pattern{};
        for (int ch = 0; ch < module_channels; ++ch) {
            const Track& t = channels_[static_cast<std::size_t>(ch)];
            if (t.size() > static_cast<std::size_t>(rows_))
                fail("pattern " + name_ + " channel " + std::to_string(ch) + " has " + std::to_string(t.size()) +
                     " rows, more than " + std::to_string(rows_));
            for (std::size_t r = 0; r < t.size(); ++r) {
                ModuleCell& m = pattern[r][static_cast<std::size_t>(ch)];
                m.period = t[r].note >= 0 ? periods[static_cast<std::size_t>(t[r].note)] : 0;
                m.sample = static_cast<std::uint8_t>(t[r].sample);
                m.effect = static_cast<std::uint8_t>(t[r].effect);
                m.param = static_cast<std::uint8_t>(t[r].param);
            }
        }
        auto place = [&](int row, int channel, int effect, int param) {
            ModuleCell& m = pattern[static_cast<std::size_t>(row)][static_cast<std::size_t>(channel)];
            if (m.effect != 0 || m.param != 0)
                fail("pattern " + name_ + ": effect clash at row " + std::to_string(row));
            m.effect = static_cast<std::uint8_t>(effect);
            m.param = static_cast<std::uint8_t>(param);
        };
        for (const auto& e : effects_) place(e[0], e[1], e[2], e[3]);
        if (next_row_ >= 0) {
            const int row = rows_ - 1;
            int channel = 3;
            while (channel >= 0) {
                const ModuleCell& m = pattern[static_cast<std::size_t>(row)][static_cast<std::size_t>(channel)];
                if (m.effect == 0 && m.param == 0) break;
                --channel;
            }
            if (channel < 0) fail("pattern " + name_ + ": no free cell for the break");
            place(row, channel, 0xD, (next_row_ / 10) * 16 + next_row_ % 10);
        }
        song_.pattern_names.push_back(name_);
        song_.patterns.push_back(pattern);
    }

    void read_order(std::istream& words)
    {
        std::string name;
        while (words >> name) {
            std::size_t index = 0;
            while (index < song_.pattern_names.size() && song_.pattern_names[index] != name) ++index;
            if (index == song_.pattern_names.size()) fail("order names an unknown pattern " + name);
            song_.order.push_back(static_cast<std::uint8_t>(index));
        }
    }

    std::string_view text_;
    std::map<std::string, int> instruments_;
    std::map<std::string, Track> phrases_;
    ParsedSong song_;
    int line_number_ = 0;
    Block block_ = Block::none;
    std::string name_;
    int default_instrument_ = 0;
    Track phrase_;
    std::array<Track, module_channels> channels_;
    int rows_ = module_rows, next_row_ = -1;
    std::vector<std::array<int, 4>> effects_;
};

}  // namespace

ParsedSong parse_song(std::string_view text, const std::vector<std::string>& instruments)
{
    return Parser(text, instruments).run();
}

std::uint16_t note_period(int note) { return periods.at(static_cast<std::size_t>(note)); }
