#pragma once
// The main window: the toolbar, the machine's screen as a 512x512 raster and the status line, and the
// host keyboard turned into the machine's key latch. Everything here runs on the GUI thread; every access
// to the computer takes the machine lock.

#include <QImage>
#include <QLabel>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "config/config.h"
#include "emulator.h"
#include "ruzoz240/machine.h"
#include "ruzoz240/video.h"

class QTimer;

namespace app {

inline constexpr const char* kWindowTitle = "Океан 240.2";
inline constexpr int kWindowSize = 600;
inline constexpr int kFrameIntervalMs = 20;

// The toolkit key name the machine's key table knows a non-character key by ("Return", "Prior", "F1",
// "KP_Enter", ...); empty for every other key.
std::string_view KeyName(int qtKey, Qt::KeyboardModifiers modifiers);

// The two built-in program images the toolbar's "1" and "2" load at 0100h.
struct Programs {
  std::span<const uint8_t> ram1;
  std::span<const uint8_t> ram2;
};

// The 512x512 raster, painted from the machine's frame.
class Display : public QWidget {
 public:
  explicit Display(QWidget* parent = nullptr);
  QImage& Image() { return image_; }
  // Repaints raster rows top .. top+count-1 on the next paint.
  void UpdateRows(int top, int count);
  QSize sizeHint() const override { return {ruzoz240::kRasterSize, ruzoz240::kRasterSize}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};

class MainWindow : public QWidget {
 public:
  MainWindow(ruzoz240::Machine& machine, const config::TarvelConfig& config, emulator::Shared& shared,
             Programs programs);
  ~MainWindow() override;

  Display* display() const { return display_; }
  QLabel* label() const { return label_; }
  QWidget* toolbar() const { return toolbar_; }

  // Starts the 20 ms screen loop on the GUI thread.
  void StartScreenLoop();
  // One frame of the screen loop: the raster from the machine's current frame, and on every 50th frame
  // the measurement and the status line.
  void ScreenFrame();

  // How an error is shown over the window; tests replace it.
  std::function<void(QWidget* parent, const QString& text)> showError;
  // How the settings dialog is shown once built; tests replace it.
  std::function<void(QWidget* dialog)> showSettings;

  // The toolbar's actions, also reachable from tests.
  void SaveFloppy(int drive);
  void LoadFloppy(int drive);
  void OpenSettings();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Closing the main window ends the program even while the settings dialog is open.
  void closeEvent(QCloseEvent* event) override;
  // Tab belongs to the machine, not to focus changes.
  bool focusNextPrevChild(bool) override { return false; }

 private:
  // Draws the machine's current frame; with `measure`, also measures and rewrites the status line.
  void paint(bool measure);
  // The time the machine's counts stand for; call with the machine lock held.
  int64_t countsTime() const;

  ruzoz240::Machine& machine_;
  const config::TarvelConfig& config_;
  emulator::Shared& shared_;
  Display* display_ = nullptr;
  QLabel* label_ = nullptr;
  QWidget* toolbar_ = nullptr;
  QTimer* screenTimer_ = nullptr;
  emulator::Meter meter_;
  ruzoz240::Frame frame_;
  ruzoz240::Frame shown_;  // what the raster shows now
  bool shownValid_ = false;
};

// The control-key shortcuts Ctrl+A .. Ctrl+Z on the window, each delivering 01h .. 1Ah.
void addShortcuts(QWidget* canvas, ruzoz240::Machine& machine);

// The row of controls at the top of the window.
QWidget* newToolbar(MainWindow& window, ruzoz240::Machine& machine, emulator::Shared& shared, Programs programs);

}  // namespace app
