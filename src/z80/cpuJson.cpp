/*
 * Converts the processor state to and from a sparse JSON object. Writing leaves out zero numbers
 * and false booleans, and reading keeps the default for a missing or null member, so the two
 * directions must use the same keys and rely on the zero defaults of CPU. Flags go through
 * kFlagBits both ways as nested objects. Reading checks type and range per field and returns
 * either a complete CPU or the first error met.
 */
#include "z80/cpuJson.h"

#include <string>

namespace z80 {

namespace {

// ASCII letters compare without case; every other byte must be equal.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// The scan does not stop at a match, so the last one wins: with ignoreCase, {"a":1,"A":2} yields 2
// for key "a". An exact spelling gets no preference over a later one in another case. The result
// is nullptr when nothing matches; otherwise it points into j and is valid only as long as that
// element is. j must be an object, because key() throws on iterators of other types.
const nlohmann::ordered_json* FindMember(const nlohmann::ordered_json& j, std::string_view key, bool ignoreCase) {
  const nlohmann::ordered_json* found = nullptr;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (ignoreCase ? EqualsIgnoreCase(it.key(), key) : it.key() == key) found = &it.value();
  }
  return found;
}

namespace {

// T must be an unsigned type, because the limit is computed as all bits set. out is written only
// on success; a missing or null member is no error and leaves it as it was.
template <class T>
common::Error ReadNumber(const nlohmann::ordered_json& j, const char* key, bool ignoreCase, T& out) {
  const auto* m = FindMember(j, key, ignoreCase);
  if (m == nullptr || m->is_null()) return {};
  // Floating-point values are refused even when whole, so 5.0 fails where 5 passes.
  if (!m->is_number_integer() && !m->is_number_unsigned()) {
    return common::Error(std::string("json: cannot unmarshal ") + m->type_name() + " into field " + key);
  }
  // The library parses non-negative integers as unsigned, so parsed text gets here only with
  // negative numbers. A value built in code from a signed int can also arrive here and may be
  // valid.
  if (m->is_number_integer() && !m->is_number_unsigned()) {
    auto v = m->get<int64_t>();
    // The inner cast to T matters: ~ promotes a uint8_t to int and gives -1, which the cast turns
    // into 255. Widened without it, the limit would be the largest 64-bit value and 256 would pass
    // for a byte register.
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
  const auto* m = FindMember(j, key, ignoreCase);
  if (m == nullptr || m->is_null()) return {};
  // There is no conversion from numbers: 0 and 1 are errors, not false and true.
  if (!m->is_boolean()) {
    return common::Error(std::string("json: cannot unmarshal ") + m->type_name() + " into field " + key);
  }
  out = m->get<bool>();
  return {};
}

common::Error ReadFlags(const nlohmann::ordered_json& j, const char* key, bool ignoreCase, FlagsType& out) {
  const auto* m = FindMember(j, key, ignoreCase);
  if (m == nullptr || m->is_null()) return {};
  if (!m->is_object()) {
    return common::Error(std::string("json: cannot unmarshal ") + m->type_name() + " into field " + key);
  }
  for (const auto& fb : kFlagBits) {
    // The first bad flag ends the loop, with the flags before it already stored in out.
    // CPUFromJSON drops the whole CPU on an error, so that partial state never leaves it.
    if (auto err = ReadBool(*m, fb.key, ignoreCase, out.*fb.field)) return err;
  }
  return {};
}

}  // namespace

// Only set flags appear, in bit order from S to C: flags 0x41 become {"z":true,"c":true}, and all
// clear gives an empty object.
nlohmann::ordered_json ToJSON(const FlagsType& flags) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const auto& fb : kFlagBits) {
    if (flags.*fb.field) j[fb.key] = true;
  }
  return j;
}

nlohmann::ordered_json ToJSON(const CPU& c) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  // A zero is skipped because CPUFromJSON starts from a CPU whose numbers are already 0. A field
  // with another default would not survive the round trip this way.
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
  // Both flag objects are written even when empty, unlike the numbers and booleans around them.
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

// Unknown members are ignored, and an empty object gives a default CPU. ic makes key matching
// ignore ASCII case at both levels, registers and flags.
common::Result<CPU> CPUFromJSON(const nlohmann::ordered_json& j, bool ic) {
  if (!j.is_object()) {
    return common::fail(std::string("json: cannot unmarshal ") + j.type_name() + " into CPU");
  }
  CPU c;
  common::Error err;
  // Keeps the first error and discards later ones. The reads themselves still run after a failure,
  // so the error reported is the first in the order of the calls below, not in the order of the
  // JSON text.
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
  // Fields that were read correctly are thrown away with the rest, so a caller never sees a
  // half-filled CPU.
  if (err) return std::unexpected(err);
  return c;
}

}  // namespace z80
