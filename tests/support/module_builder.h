// Tiny modules in the four-channel layout, written field by field and cell by cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TestSample {
    std::uint16_t words = 0;  // stored length in words
    std::uint8_t finetune = 0;
    std::uint8_t volume = 64;
    std::uint16_t loop_start_words = 0;
    std::uint16_t loop_length_words = 0;
};

// A module image in the four-channel layout, built field by field.
class ModuleBuilder {
public:
    ModuleBuilder();
    // The order list (every other entry 0) and its length.
    ModuleBuilder& song(std::vector<std::uint8_t> orders, std::uint8_t length, std::uint8_t restart = 0);
    // Sample 1..31; its data bytes are sample_byte(number, i).
    ModuleBuilder& sample(int number, TestSample s);
    ModuleBuilder& cell(int pattern, int row, int channel, std::uint16_t period, std::uint8_t sample,
                        std::uint8_t effect = 0, std::uint8_t param = 0);
    // The file: header, as many patterns as the order list asks for, then the sample data.
    std::vector<std::uint8_t> bytes() const;

    std::vector<std::uint8_t> header;

private:
    std::vector<std::vector<std::uint8_t>> patterns_;
};

// Four samples most tests use. 1: 2000 bytes at card address 0, volume 40, no loop.
// 2: 1000 bytes at 2000, volume 64, looping from 200 for 400 bytes. 3: empty, volume 30.
// 4: 200 bytes, volume 10, finetune 8 (-8).
ModuleBuilder with_samples();

// The data byte i of sample `number` as the builder writes it.
std::uint8_t sample_byte(int number, std::uint32_t i);

// Writes a module image to a file; false when it cannot.
bool write_module_file(const std::string& path, const std::vector<std::uint8_t>& bytes);
