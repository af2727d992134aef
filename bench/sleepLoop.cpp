// A bare loop that wakes once every millisecond and does nothing else, until it is ended by a signal:
// the yardstick scripts/measure-cpu.sh runs beside tarvel, since what one wake-up costs depends on the
// host (on a virtual machine it is several times what it is on bare metal).
#include <chrono>
#include <thread>

int main() {
  auto next = std::chrono::steady_clock::now();
  for (;;) {
    next += std::chrono::milliseconds(1);
    std::this_thread::sleep_until(next);
  }
}
