// The keyboard: one code latch (port 40h) and interrupt request 1, fed from a queue of host keys so that
// keys typed or pasted faster than the running program reads them, or while it reads none, are not lost.

#include <array>

#include "ruzoz240/computer.h"
#include "ruzoz240/remapkey.h"

namespace ruzoz240 {
namespace {

// KOI-8 puts the Cyrillic letters at C0h-DFh (small) and E0h-FFh (capital) in this order; the entries
// are the letters' places in Unicode's А..Я.
constexpr std::array<uint8_t, 32> kKoi8Order = {
    30, 0,  1,  22, 4,  5,  20, 3, 21, 8,  9, 10, 11, 12, 13, 14,  // Ю А Б Ц Д Е Ф Г Х И Й К Л М Н О
    15, 31, 16, 17, 18, 19, 6,  2, 28, 27, 7, 24, 29, 25, 23, 26,  // П Я Р С Т У Ж В Ь Ы З Ш Э Щ Ч Ъ
};

// Unicode's order to KOI-8's: the low 5 bits of the code.
constexpr std::array<uint8_t, 32> kKoi8Low = [] {
  std::array<uint8_t, 32> low{};
  for (uint8_t k = 0; k < 32; ++k) low[kKoi8Order[k]] = k;
  return low;
}();

constexpr char32_t kCapitalA = U'\u0410';
constexpr char32_t kSmallA = U'\u0430';

}  // namespace

int RuneCode(char32_t character) {
  if (character <= 0xFF) return static_cast<int>(character);
  if (character >= kCapitalA && character < kCapitalA + 32) return 0xE0 | kKoi8Low[character - kCapitalA];
  if (character >= kSmallA && character < kSmallA + 32) return 0xC0 | kKoi8Low[character - kSmallA];
  if (character == U'\u0401') return 0xB3;  // Ё
  if (character == U'\u0451') return 0xA3;  // ё
  return -1;
}

void ComputerType::latchKey(uint16_t entry) {
  ioPorts[0x40] = static_cast<uint8_t>(entry);
  pic.SetIRQ(1);
  if (entry & kCtrlKey) ioPorts[0x41] &= 0x3F;
  keyRead = false;
  keyReminded = false;
  keyLatchedAt = cycles;
}

uint8_t ComputerType::readKeyLatch() {
  keyRead = true;
  // The key is taken: a reminder of it that the program has not acknowledged yet would announce it twice.
  if (keyReminded) pic.ClearIRQ(1);
  keyReminded = false;
  return ioPorts[0x40];
}

bool ComputerType::queueKey(uint16_t entry) {
  if (keyCount == 0 && keyRead) {
    latchKey(entry);
    return true;
  }
  if (keyCount == kKeyQueueSize) return false;
  keyQueue[(keyHead + keyCount) % kKeyQueueSize] = entry;
  ++keyCount;
  return true;
}

// Called on every timer clock while keys wait. The next key goes in only once the program has read the
// latched one: a key that is not read is never replaced. A program that took the key's request from port
// 80h without reading the key (it looked there for the timer, say) is reminded: after kKeyWaitTStates the
// request is raised again. A processor reset starts the cycle count again from 0, which counts as the
// time having passed.
void ComputerType::nextKey() {
  if (keyRead) {
    const uint16_t entry = keyQueue[keyHead];
    keyHead = (keyHead + 1) % kKeyQueueSize;
    --keyCount;
    latchKey(entry);
    return;
  }
  if (cycles >= keyLatchedAt && cycles - keyLatchedAt < kKeyWaitTStates) return;
  keyLatchedAt = cycles;
  if ((pic.PeekIRR() & 0x02) == 0) {
    pic.SetIRQ(1);
    keyReminded = true;
  }
}

void ComputerType::PutKey(std::string_view keyName) {
  const uint8_t code = RemapKeyCode(keyName);
  if (code == 0) return;
  queueKey(code);
}

void ComputerType::PutRune(char32_t character) {
  const int code = RuneCode(character);
  if (code < 0) return;
  queueKey(static_cast<uint16_t>(code));
}

void ComputerType::PutCtrlKey(uint8_t code) {
  queueKey(code | kCtrlKey);
}

size_t ComputerType::PutText(std::u32string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const char32_t ch = text[i];
    size_t length = 1;
    int code = -1;
    if (ch == U'\r' || ch == U'\n') {
      code = 0x0D;
      if (ch == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') length = 2;  // CR LF: one key
    } else if (ch == U'\t') {
      code = 0x09;
    } else if (ch >= 0x20 && ch != 0x7F) {
      code = RuneCode(ch);
    }
    if (code >= 0 && !queueKey(static_cast<uint16_t>(code))) break;
    i += length;
  }
  return i;
}

}  // namespace ruzoz240
