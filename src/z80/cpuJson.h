#pragma once
// The CPU record in JSON, as snapshot files hold it: keys as the file format names them, zero and false
// members left out, except "flags" and "flagsAlt", which are always written (a clear register as an
// empty object).

#include <nlohmann/json.hpp>
#include <string_view>

#include "common/error.h"
#include "z80/cpu.h"

namespace z80 {

nlohmann::ordered_json ToJSON(const CPU& cpu);
nlohmann::ordered_json ToJSON(const FlagsType& flags);
// Reads a record from a JSON object; keys are matched exactly unless ignoreCase is set, absent keys stay
// zero, unknown keys are ignored. A member of the wrong type is an error.
common::Result<CPU> CPUFromJSON(const nlohmann::ordered_json& j, bool ignoreCase = false);

// The member of the object j called key, or nullptr. With ignoreCase, ASCII letters match in either case
// and the last matching member wins, as a case-blind decoder filling one field would leave it.
const nlohmann::ordered_json* FindMember(const nlohmann::ordered_json& j, std::string_view key, bool ignoreCase);

}  // namespace z80
