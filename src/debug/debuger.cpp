#include "debug/debuger.h"

namespace debug {

std::unique_ptr<Debugger> NewDebugger() { return std::make_unique<Debugger>(); }

}  // namespace debug
