#pragma once
// The number syntaxes of the remote commands' parameters and the framing helpers of a command line.
//
//  - decimal: an optional sign and decimal digits, a signed 64-bit value;
//  - prefixed: unsigned digits after an optional base prefix (0x/0X hex, 0o/0O octal, 0b/0B binary,
//    a leading 0 octal, else decimal), single underscores between digits or after the prefix;
//  - address: upper-cased and trimmed; a trailing H means hex digits without prefix, otherwise prefixed.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace remote {

// Why a field did not convert. A range error still carries the clamped value, as callers need it.
struct NumError {
  bool range = false;  // the digits were valid but the value does not fit
  std::string text;    // e.g. parsing "12a": invalid syntax
  const std::string& message() const { return text; }
};

template <class T>
using NumResult = std::expected<T, NumError>;

NumResult<int64_t> ParseDecimal(std::string_view s);
// bits: the width the value must fit (1..64).
NumResult<uint64_t> ParsePrefixed(std::string_view s, int bits);
// The prefixed syntax with an optional sign, as a signed value of the given width.
NumResult<int64_t> ParsePrefixedSigned(std::string_view s, int bits);
NumResult<uint64_t> ParseAddress(std::string_view s, int bits = 16);
// Unsigned decimal digits only.
NumResult<uint64_t> ParseUnsignedDecimal(std::string_view s, int bits);
// The decimal syntax or, failing that, the address syntax (C000H, 0x8000), unsigned, of the given width:
// a decimal that parses is never read again as an address, so "0100" is 100 and "-1" is out of range.
NumResult<uint64_t> ParseDecimalOrAddress(std::string_view s, int bits);

// White space at both ends (blank, tab, CR, LF, VT, FF) removed.
std::string_view Trim(std::string_view s);
bool IsBlank(std::string_view s);

struct CommandLine {
  std::string_view word;
  std::string_view params;
};
// Splits a trimmed line at its first blank when that blank stands at position 2 or later; otherwise the
// whole line is the word.
CommandLine SplitCommand(std::string_view trimmed);

// Splits at every blank; two blanks in a row give an empty field. An empty text gives one empty field.
std::vector<std::string_view> SplitFields(std::string_view s, char sep = ' ');

// File names. A name in double quotes may hold blanks: it runs from the opening quote to the first quote
// that the end of the text or a blank follows. A text that does not begin so is the name as it stands.
struct LeadingPath {
  std::string_view path;  // the name inside the quotes
  std::string_view rest;  // what follows the blank after the closing quote, untrimmed
};
// A quoted name at the start of a parameter text, with the fields that follow it; none when the text
// does not begin with a quoted name.
std::optional<LeadingPath> QuotedLeadingPath(std::string_view params);
// A parameter text that is one file name: the name inside the quotes when the whole text is one quoted
// name, otherwise the text itself (blanks inside kept).
std::string_view WholePath(std::string_view params);

}  // namespace remote
