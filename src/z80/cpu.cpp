#include "z80/cpu.h"

#include <algorithm>
#include <cctype>

namespace z80 {
namespace {

struct FlagBit {
  bool FlagsType::*field;
  const char* key;
  char letter;
};

// In the order of the bits, S (80h) down to C (01h).
constexpr FlagBit kFlagBits[] = {
    {&FlagsType::S, "s", 'S'}, {&FlagsType::Z, "z", 'Z'}, {&FlagsType::Y, "y", '5'}, {&FlagsType::H, "h", 'H'},
    {&FlagsType::X, "x", '3'}, {&FlagsType::P, "p", 'P'}, {&FlagsType::N, "n", 'N'}, {&FlagsType::C, "c", 'C'},
};

bool KeyEquals(const std::string& a, const char* b, bool ignoreCase) {
  if (!ignoreCase) return a == b;
  std::string_view bv(b);
  return a.size() == bv.size() && std::equal(a.begin(), a.end(), bv.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Finds a member by key; with ignoreCase the last matching member wins, as a case-blind decoder would
// overwrite the field again.
const nlohmann::ordered_json* Member(const nlohmann::ordered_json& j, const char* key, bool ignoreCase) {
  const nlohmann::ordered_json* found = nullptr;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (KeyEquals(it.key(), key, ignoreCase)) found = &it.value();
  }
  return found;
}

template <class T>
common::Error ReadNumber(const nlohmann::ordered_json& j, const char* key, bool ignoreCase, T& out) {
  const auto* m = Member(j, key, ignoreCase);
  if (m == nullptr || m->is_null()) return {};
  if (!m->is_number_integer() && !m->is_number_unsigned()) {
    return common::Error(std::string("json: cannot unmarshal ") + m->type_name() + " into field " + key);
  }
  if (m->is_number_integer() && !m->is_number_unsigned()) {
    auto v = m->get<int64_t>();
    if (v < 0 || static_cast<uint64_t>(v) > static_cast<uint64_t>(static_cast<T>(~T{}))) {
      return common::Error(std::string("json: cannot unmarshal number ") + std::to_string(v) + " into field " + key);
    }
    out = static_cast<T>(v);
    return {};
  }
  auto v = m->get<uint64_t>();
  if (v > static_cast<uint64_t>(static_cast<T>(~T{}))) {
    return common::Error(std::string("json: cannot unmarshal number ") + std::to_string(v) + " into field " + key);
  }
  out = static_cast<T>(v);
  return {};
}

common::Error ReadBool(const nlohmann::ordered_json& j, const char* key, bool ignoreCase, bool& out) {
  const auto* m = Member(j, key, ignoreCase);
  if (m == nullptr || m->is_null()) return {};
  if (!m->is_boolean()) {
    return common::Error(std::string("json: cannot unmarshal ") + m->type_name() + " into field " + key);
  }
  out = m->get<bool>();
  return {};
}

common::Error ReadFlags(const nlohmann::ordered_json& j, const char* key, bool ignoreCase, FlagsType& out) {
  const auto* m = Member(j, key, ignoreCase);
  if (m == nullptr || m->is_null()) return {};
  if (!m->is_object()) {
    return common::Error(std::string("json: cannot unmarshal ") + m->type_name() + " into field " + key);
  }
  for (const auto& fb : kFlagBits) {
    if (auto err = ReadBool(*m, fb.key, ignoreCase, out.*fb.field)) return err;
  }
  return {};
}

}  // namespace

std::string FlagsType::GetFlagsStr() const {
  std::string s;
  for (const auto& fb : kFlagBits) s += (this->*fb.field) ? fb.letter : '-';
  return s;
}

std::string CPU::IIFStr() const {
  return std::string(Iff1 ? "1" : "-") + (Iff2 ? "2" : "-");
}

nlohmann::ordered_json ToJSON(const FlagsType& flags) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const auto& fb : kFlagBits) {
    if (flags.*fb.field) j[fb.key] = true;
  }
  return j;
}

nlohmann::ordered_json ToJSON(const CPU& c) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  auto num = [&j](const char* key, uint64_t v) {
    if (v != 0) j[key] = v;
  };
  auto flag = [&j](const char* key, bool v) {
    if (v) j[key] = true;
  };
  num("a", c.A);
  num("b", c.B);
  num("c", c.C);
  num("d", c.D);
  num("e", c.E);
  num("h", c.H);
  num("l", c.L);
  num("AAlt", c.AAlt);
  num("BAlt", c.BAlt);
  num("CAlt", c.CAlt);
  num("DAlt", c.DAlt);
  num("EAlt", c.EAlt);
  num("HAlt", c.HAlt);
  num("LAlt", c.LAlt);
  num("IX", c.IX);
  num("IY", c.IY);
  num("i", c.I);
  num("r", c.R);
  num("SP", c.SP);
  num("PC", c.PC);
  j["flags"] = ToJSON(c.Flags);
  j["flagsAlt"] = ToJSON(c.FlagsAlt);
  num("IMode", c.IMode);
  flag("iff1", c.Iff1);
  flag("iff2", c.Iff2);
  flag("halted", c.Halted);
  flag("doDelayedDI", c.DoDelayedDI);
  flag("doDelayedEI", c.DoDelayedEI);
  num("cycleCount", c.CycleCount);
  flag("interruptOccurred", c.InterruptOccurred);
  num("memPtr", c.MemPtr);
  return j;
}

common::Result<CPU> CPUFromJSON(const nlohmann::ordered_json& j, bool ic) {
  if (!j.is_object()) {
    return common::fail(std::string("json: cannot unmarshal ") + j.type_name() + " into CPU");
  }
  CPU c;
  common::Error err;
  auto step = [&err](common::Error e) {
    if (!err && e) err = std::move(e);
  };
  step(ReadNumber(j, "a", ic, c.A));
  step(ReadNumber(j, "b", ic, c.B));
  step(ReadNumber(j, "c", ic, c.C));
  step(ReadNumber(j, "d", ic, c.D));
  step(ReadNumber(j, "e", ic, c.E));
  step(ReadNumber(j, "h", ic, c.H));
  step(ReadNumber(j, "l", ic, c.L));
  step(ReadNumber(j, "AAlt", ic, c.AAlt));
  step(ReadNumber(j, "BAlt", ic, c.BAlt));
  step(ReadNumber(j, "CAlt", ic, c.CAlt));
  step(ReadNumber(j, "DAlt", ic, c.DAlt));
  step(ReadNumber(j, "EAlt", ic, c.EAlt));
  step(ReadNumber(j, "HAlt", ic, c.HAlt));
  step(ReadNumber(j, "LAlt", ic, c.LAlt));
  step(ReadNumber(j, "IX", ic, c.IX));
  step(ReadNumber(j, "IY", ic, c.IY));
  step(ReadNumber(j, "i", ic, c.I));
  step(ReadNumber(j, "r", ic, c.R));
  step(ReadNumber(j, "SP", ic, c.SP));
  step(ReadNumber(j, "PC", ic, c.PC));
  step(ReadFlags(j, "flags", ic, c.Flags));
  step(ReadFlags(j, "flagsAlt", ic, c.FlagsAlt));
  step(ReadNumber(j, "IMode", ic, c.IMode));
  step(ReadBool(j, "iff1", ic, c.Iff1));
  step(ReadBool(j, "iff2", ic, c.Iff2));
  step(ReadBool(j, "halted", ic, c.Halted));
  step(ReadBool(j, "doDelayedDI", ic, c.DoDelayedDI));
  step(ReadBool(j, "doDelayedEI", ic, c.DoDelayedEI));
  step(ReadNumber(j, "cycleCount", ic, c.CycleCount));
  step(ReadBool(j, "interruptOccurred", ic, c.InterruptOccurred));
  step(ReadNumber(j, "memPtr", ic, c.MemPtr));
  if (err) return std::unexpected(err);
  return c;
}

}  // namespace z80
