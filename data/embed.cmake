# Turns one binary file into a C++ source holding its bytes.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}
"// Generated from ${INPUT}; do not edit.\n#include <cstdint>\n#include <span>\n\n"
"namespace {\nconstexpr std::uint8_t bytes[${size}] = {\n${bytes}};\n}\n\n"
"extern const std::span<const std::uint8_t> ${SYMBOL};\n"
"constinit const std::span<const std::uint8_t> ${SYMBOL}{bytes};\n")
