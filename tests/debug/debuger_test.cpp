#include "debug/debuger.h"

#include <gtest/gtest.h>

namespace {

TEST(DebuggerModes, NewDebuggerIsOff) {
  auto d = debug::NewDebugger();
  EXPECT_FALSE(d->StepMode());
  EXPECT_FALSE(d->RunMode());
  EXPECT_FALSE(d->DoStep());
  EXPECT_FALSE(d->BreakpointsEnabled());
}

TEST(DebuggerModes, StepRequestIsTakenOnce) {
  debug::Debugger d;
  d.SetDoStep(true);
  EXPECT_TRUE(d.DoStep());
  EXPECT_FALSE(d.DoStep());
}

TEST(DebuggerModes, StepModeClearsRunMode) {
  debug::Debugger d;
  d.SetRunMode(true);
  d.SetStepMode(true);
  EXPECT_TRUE(d.StepMode());
  EXPECT_FALSE(d.RunMode());
  d.SetRunMode(true);
  d.SetStepMode(false);
  EXPECT_FALSE(d.RunMode());
}

TEST(DebuggerModes, RunModeRestartsInstructionCount) {
  debug::Debugger d;
  d.RunInst();
  d.RunInst();
  d.SetRunMode(true);
  EXPECT_EQ(d.RunInst(), 0u);
  EXPECT_EQ(d.RunInst(), 1u);
  EXPECT_EQ(d.RunInst(), 2u);
  d.SetRunMode(false);  // switching off keeps the count
  EXPECT_EQ(d.RunInst(), 3u);
}

}  // namespace
