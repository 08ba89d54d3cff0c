#pragma once
// Hexadecimal digits: their values, and bytes written as digits.
#include <string>
#include <string_view>

namespace hex {

// The value of one hexadecimal digit (either case), or -1.
int value(char c);
// Every character a hexadecimal digit (either case); false for the empty text.
bool is_hex(std::string_view s);
// Each byte as two digits, lower-case ("upper": upper-case).
std::string encode(std::string_view bytes, bool upper = false);
// Appends one byte as two digits.
void append(std::string& out, unsigned char byte, bool upper = false);

}  // namespace hex
