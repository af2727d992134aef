// The built-in programs and CP/M console programs on the real computer.
#include <gtest/gtest.h>

#include "machine.h"

namespace e2e {
namespace {
}  // namespace
}  // namespace e2e
