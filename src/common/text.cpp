/*
 * Shortens text for quoting, backing up from the limit past UTF-8 continuation bytes before
 * cutting.
 */
#include "common/text.h"

namespace common {

std::string Excerpt(std::string_view text, size_t limit) {
  if (text.size() <= limit) return std::string(text);
  size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return std::string(text.substr(0, cut)) + "…";
}

}  // namespace common
