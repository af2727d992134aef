// The generic core over the virtual bus; concrete buses instantiate Z80T in their own .cpp.
#include "z80/core/cpuImpl.h"

namespace z80::core {
template class Z80T<z80::MemIoRW>;
}  // namespace z80::core
