// The start-up sequence and the end of the process.

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stop_token>
#include <thread>

#include "appWindow.h"
#include "config/config.h"
#include "debug/debuger.h"
#include "emulator.h"
#include "logger/logger.h"
#include "machine/files.h"
#include "machine/machine.h"
#include "nanotime/nanotime.h"
#include "remote/listener.h"
#include "resources/resources.h"
#include "ruzoz240/computer.h"
#include "version.h"
#include "z80/dis/z80disasm.h"

namespace {
// SIGTERM and SIGINT end the process the way closing the window does: the handler writes a byte into a
// pipe that the event loop watches, so nothing has to wake up to look for the signal.
int quitPipe[2] = {-1, -1};
extern "C" void requestQuit(int) {
  const char byte = 1;
  (void)!write(quitPipe[1], &byte, 1);
}
}  // namespace

int main(int argc, char** argv) {
  std::printf("Starting Zodav-240.2 emulator %s build at %s\n", app::Version, app::BuildTime);
  std::fflush(stdout);

  std::stop_source cancel;

  logger::InitLogging();
  config::LoadConfig();  // a missing or malformed file ends the process here
  const config::TarvelConfig& conf = config::Current();

  // The debugger, the machine and the disassembler stay alive until the process has ended: the remote
  // debugger's threads are never stopped, so they must never see these destroyed on the way out.
  debug::Debugger& debugger = *debug::NewDebugger().release();
  // A ROM image that cannot be read, or is short, ends the process with status 1.
  auto roms = machine::ReadRomImages(conf.MonitorFile, conf.CPMFile);
  if (!roms) {
    LOG_F("{}", roms.error().message());
    return 1;
  }
  machine::Machine& machine =
      *new machine::Machine(ruzoz240::NewComputer(*roms), debugger, {conf.FDC.FloppyB, conf.FDC.FloppyC});

  // The machine receives the built-in HEX text over its serial line like any other data.
  machine.With([](ruzoz240::ComputerType& c) { c.SetSerialBytes(resources::SerialBytes()); });

  // Start-up goes on whatever the loads give; the floppy side logs its own failures.
  if (conf.FDC.AutoLoadB) (void)machine.LoadFloppy(0);
  if (conf.FDC.AutoLoadC) (void)machine.LoadFloppy(1);

  z80::dis::Disassembler& disassembler = *z80::dis::NewDisassembler(machine.UnlockedComputer()).release();

  // The toolkit only from here on: failures above never need a display.
  QApplication application(argc, argv);
  QGuiApplication::setDesktopFileName("tarvel");  // the desktop entry, and through it the icon
  app::MainWindow window(
      machine, conf, emulator::SharedState(),
      app::Programs{resources::RamBytes1(), resources::RamBytes2(), QString::fromUtf8(resources::RamTitle1()),
                    QString::fromUtf8(resources::RamTitle2()), resources::SerialBytes()});

  // A step that stopped at a breakpoint is told to the remote client; the loop holds the machine lock.
  emulator::Pacer pacer(emulator::SharedState(), nanotime::Now, [&machine](uint16_t value, uint8_t kind) {
    remote::BreakpointHit(machine.UnlockedComputer(), value, kind);
  });
  // The emulator thread keeps the screen loop's 20 ms frames too, and wakes the window only for a frame
  // that has something to draw or to measure.
  app::ScreenWatch screen;
  std::thread emulatorThread([&] {
    pthread_setname_np(pthread_self(), "emulator");  // for top -H and scripts/measure-cpu.sh
    emulator::RunLoop(cancel.get_token(), pacer, machine.Mutex(), machine.UnlockedComputer(), nanotime::Now, [&] {
      if (const auto job = screen.Next(machine.UnlockedComputer()); job.Any()) window.RequestFrame(job.measure);
    });
  });

  window.StartScreenLoop();

  if (conf.Debugger.Enabled) remote::SetupTcpHandler(conf, machine, disassembler);

  std::unique_ptr<QSocketNotifier> quitNotifier;
  if (pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    quitNotifier = std::make_unique<QSocketNotifier>(quitPipe[0], QSocketNotifier::Read);
    QObject::connect(quitNotifier.get(), &QSocketNotifier::activated, &application, &QApplication::quit);
    std::signal(SIGTERM, requestQuit);
    std::signal(SIGINT, requestQuit);
  } else {
    LOG_W("No pipe for the quit signals ({}): SIGTERM and SIGINT end the process at once", std::strerror(errno));
  }

  window.SetVersion(QString::fromUtf8(app::Version), QString::fromUtf8(app::BuildTime));
  window.ShowAsRemembered();
  const int status = application.exec();
  // Closing the window asked about unsaved disks and kept its place; a quit signal still keeps the place.
  window.RememberGeometry();

  cancel.request_stop();
  emulatorThread.join();
  return status;
}
