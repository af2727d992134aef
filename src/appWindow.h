#pragma once
// The main window: the menu bar, the toolbar, the machine's screen as a 512x512 raster (or an integer
// zoom of it) and the status line, the host keyboard turned into the machine's keys, and the display's
// context menu with the disk, picture and machine actions. Everything here runs on the GUI thread; every
// access to the computer takes the machine lock.

#include <QImage>
#include <QLabel>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string_view>

#include "config/config.h"
#include "emulator.h"
#include "machine/machine.h"
#include "ruzoz240/video.h"

class QActionGroup;
class QMenu;
class QMenuBar;
class QTimer;
class QToolButton;
class QVariantAnimation;

namespace app {

inline constexpr const char* kWindowTitle = "Океан 240.2";
inline constexpr int kWindowSize = 600;
inline constexpr int kMaxZoom = 3;       // the zoom steps offered in a window
inline constexpr int kRecentImages = 8;  // images remembered for the context menu
inline constexpr int kMessageMs = 2500;  // how long a brief message stays before it fades
inline constexpr int kMessageFadeMs = 600;
inline constexpr size_t kSerialFileLimit = 4 << 20;  // the largest host file sent to the serial line

// The toolkit key name the machine's key table knows a non-character key by ("Return", "Prior", "F1",
// "KP_Enter", ...); empty for every other key.
std::string_view KeyName(int qtKey, Qt::KeyboardModifiers modifiers);

// The largest integer zoom of the 512x512 raster that fits an area (at least 1).
int FitZoom(QSize area);

// Whether bytes read like an Intel HEX text: records (":" and hexadecimal digits) and blank lines only,
// at least one record.
bool LooksLikeIntelHex(std::span<const uint8_t> bytes);

// The Help menu's texts: the keyboard and the console's terminal codes (Markdown), and About (HTML).
QString KeyboardHelpText();
QString AboutText(const QString& version, const QString& buildTime, const config::TarvelConfig& config);

// What to do with unsaved changes on a drive before they would be lost.
enum class Unsaved { Save, Discard, Cancel };

// The built-in program images the toolbar's "1" and "2" load at 0100h, with what they are (for the
// tooltips), and the text the serial line holds at power-on.
struct Programs {
  std::span<const uint8_t> ram1;
  std::span<const uint8_t> ram2;
  QString title1 = "program 1";
  QString title2 = "program 2";
  std::span<const uint8_t> serial;
};

// The screen loop's view of the machine: on each 20 ms frame, with the machine lock held (on the
// emulator thread, which keeps the frames' time), it tells what the window has to do. A frame in which
// the picture did not change needs no drawing, and the window is not woken for it; every 50th frame
// measures the rates and rewrites the status line.
class ScreenWatch {
 public:
  struct Job {
    bool draw = false;     // the picture changed since the last frame drawn
    bool measure = false;  // the 50th frame
    bool Any() const { return draw || measure; }
  };
  Job Next(const ruzoz240::ComputerType& computer);
  uint64_t Frames() const { return frame; }

 private:
  uint64_t frame = 0;
  ruzoz240::Frame seen;  // the picture as of the last frame that drew
  bool seenValid = false;
};

// A brief message over the display that fades away, or stays until replaced (a sticky one).
class Overlay : public QLabel {
 public:
  explicit Overlay(QWidget* parent);
  void Show(const QString& text, bool theSticky = false);
  void Clear();
  bool Sticky() const { return sticky; }
  // Along the bottom of the display, whatever its size.
  void Place();

 private:
  QTimer* hold;
  QVariantAnimation* fade;
  bool sticky = false;
};

// The raster, painted from the machine's frame: the 512x512 image at 1x, each pixel repeated zoom x zoom
// times (nearest neighbour) above that.
class Display : public QWidget {
 public:
  explicit Display(QWidget* parent = nullptr);
  QImage& Image() { return image; }
  int Zoom() const { return zoom; }
  void SetZoom(int zoom);
  Overlay* overlay() const { return overlay_; }
  QSize sizeHint() const override { return {ruzoz240::kRasterSize * zoom, ruzoz240::kRasterSize * zoom}; }
  // Repaints raster rows top .. top+count-1 (of the unzoomed raster) on the next paint.
  void UpdateRows(int top, int count);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image;
  int zoom = 1;
  Overlay* overlay_;
};

class MainWindow : public QWidget {
 public:
  // `settings` keeps the zoom, full screen, the window's place and size and the recent images between
  // runs.
  MainWindow(machine::Machine& machine, const config::TarvelConfig& config, emulator::Shared& shared, Programs programs,
             QSettings* settings = nullptr);
  ~MainWindow() override;

  Display* display() const { return display_; }
  QLabel* label() const { return label_; }
  QWidget* toolbar() const { return toolbar_; }
  QMenuBar* menuBar() const { return menuBar_; }
  Overlay* overlay() const { return display_->overlay(); }

  // The screen loop starts: the first measurement interval begins now.
  void StartScreenLoop();
  // One frame of the screen loop: the raster from the machine's current frame, with `measure` also the
  // measurement and the status line.
  void ScreenFrame(bool measure);
  // Asks, from any thread, for ScreenFrame on the GUI thread; a request still waiting takes this one in.
  void RequestFrame(bool measure);
  // Shows the window as it was left: full screen or not.
  void ShowAsRemembered();
  // The version text and build time About shows, as the start-up banner has them.
  void SetVersion(const QString& theVersion, const QString& theBuildTime);
  // Keeps the window's place and size for the next run (closing the window does this too).
  void RememberGeometry();

  // How an error is shown over the window; tests replace it.
  std::function<void(QWidget* parent, const QString& text)> showError;
  // How the settings dialog is shown once built; tests replace it.
  std::function<void(QWidget* dialog)> showSettings;
  // Asks for a file: (title, current file or folder, to save?, the dialog's filter) gives the path, or
  // empty when cancelled. Tests replace it.
  std::function<QString(const QString& title, const QString& start, bool save, const QString& filter)> chooseFile;
  // Asks which drive a file goes into ("Insert into B:" / "Insert into C:") at a global position: 0, 1,
  // or -1 when dismissed. Tests replace it.
  std::function<int(const QPoint& at)> chooseDrive;
  // The folder screenshots go to; by default the user's pictures folder, or the working directory when
  // there is none. Tests replace it.
  std::function<QString()> screenshotFolder;
  // Asks what to do with the unsaved changes `text` describes. Tests replace it.
  std::function<Unsaved(const QString& text)> askUnsaved;
  // Asks a yes-or-no question; true for yes. Tests replace it.
  std::function<bool(const QString& title, const QString& text)> confirm;
  // Shows a Help text: Markdown, or HTML for About. Tests replace it.
  std::function<void(const QString& title, const QString& text, bool markdown)> showText;

  // The toolbar's actions, also reachable from tests.
  void SaveFloppy(int drive);
  void LoadFloppy(int drive);
  void OpenSettings();
  void SetFullSpeed(bool on);
  void Reset();

  // The context menu's actions.
  QMenu* NewContextMenu(QWidget* parent);  // built afresh, so it shows the drives as they are now
  // The dialog-opening ones ask for the file (and the drive), then go on as below.
  void AskInsertDisk(int drive);
  void AskSaveDiskAs(int drive);
  void AskNewBlankDisk();
  void AskSendToSerial();
  // Inserting and the new blank disk ask first when the drive they replace has unsaved changes.
  void InsertDisk(int drive, const QString& file);
  void NewBlankDisk(int drive, const QString& file);
  void SaveDiskAs(int drive, const QString& file);
  QStringList RecentImages() const;
  void PasteText(const QString& text);
  void Paste();  // the clipboard's text
  int Zoom() const { return zoom; }
  // 1..kMaxZoom, the window grows or shrinks to fit; a zoom whose window would not fit the screen's
  // available area gives the largest that does.
  void SetZoom(int theZoom);
  bool ZoomFits(int theZoom) const;
  void SetFullScreen(bool on);
  // Writes the machine's screen as a 512x512 PNG; gives its path, or empty after showing the error.
  QString SaveScreenshot();
  bool Paused() const;
  void SetPaused(bool on);
  // Power off and on: the machine restarts as at start-up; the drives keep their disks. Asks first
  // about unsaved disks.
  void PowerCycle();
  // The bytes of a host file join the serial line's receive queue; a file that does not look like
  // Intel HEX is sent only if the user says so.
  void SendToSerial(const QString& file);
  void ShowKeyboardHelp();
  void ShowAbout();
  // Before something that would lose the drives' unsaved changes: asks, and saves when told to. False
  // when the user cancelled or a save failed (its error shown); then nothing may go on.
  bool SettleUnsaved(std::initializer_list<int> drives, const QString& before);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  // Closing the main window ends the program even while the settings dialog is open; unsaved disks are
  // asked about first.
  void closeEvent(QCloseEvent* event) override;
  // Tab belongs to the machine, not to focus changes.
  bool focusNextPrevChild(bool) override { return false; }

 private:
  // Draws the machine's current frame; with `measure`, also measures and rewrites the status line.
  void paint(bool measure);
  // The time the machine's counts stand for; call with the machine lock held.
  int64_t countsTime() const;
  // The window's layout for full screen or a window, and the display's zoom for it.
  void applyScreenMode();
  void setDisplayZoom(int zoom);
  int fullScreenZoom() const;
  // Shows what a drive operation gave: the error in the dialog, or a brief message.
  void report(const common::Error& err, const QString& done);
  void remember(const QString& file);
  // Asks for a drive at the cursor and inserts the file there.
  void insertChosen(const QString& file, const QPoint& at);
  // The file dialogs, the drive menu, the questions and the pictures folder of a real session.
  void installFileChoosers();
  // Where the file dialogs start: beside drive B's file, or C's.
  QString dialogFolder() const;
  QMenuBar* newMenuBar();
  // Brings the menu bar's checks and greyed items up to date.
  void refreshMenus();
  // The window's size at a zoom, frame excluded.
  QSize windowSizeFor(int zoom) const;
  // Moves the window back inside the screen's available area where it sticks out.
  void keepOnScreen();
  // What the window manager's frame adds to the window's size.
  QSize frameMargin() const;
  void restoreGeometry();

  machine::Machine& machine;
  const config::TarvelConfig& config;
  emulator::Shared& shared;
  Programs programs;
  QSettings* settings;
  Display* display_ = nullptr;
  QWidget* centre = nullptr;
  QLabel* label_ = nullptr;
  QWidget* toolbar_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  QMenu* recentMenu = nullptr;
  QAction* pauseAction = nullptr;
  QAction* fullScreenAction = nullptr;
  QActionGroup* speedActions = nullptr;
  QList<QAction*> zoomActions;
  QString version = "unknown";
  QString buildTime = "unknown";
  QPoint normalPos;  // the window's place and size while neither full screen nor maximised
  QSize normalSize;
  QSize base;                            // the window at 1x
  std::atomic<bool> framePosted{false};  // a RequestFrame waits for the GUI thread
  std::atomic<bool> measureDue{false};
  emulator::Meter meter;
  ruzoz240::Frame frame;
  ruzoz240::Frame shown;  // what the raster shows now
  bool shownValid = false;
  int zoom = 1;  // the zoom in a window; full screen takes what fits
  QMargins margins;
};

// How a drive's file is named in messages and menus.
QString ShownName(const std::string& file);

// A drive's letter in messages (drive 0 is B:).
QChar driveLetter(int drive);
// A path between the toolkit's text and the file system's bytes.
std::string localPath(const QString& file);
QString fromLocal(const std::string& file);

// The file dialogs' filter for disk images.
inline constexpr const char* kImageFilter = "Disk images (*.img);;All files (*)";

// The control-key shortcuts Ctrl+A .. Ctrl+Z on the window, each delivering 01h .. 1Ah.
void addShortcuts(QWidget* canvas, machine::Machine& machine);

// The row of controls at the top of the window.
QWidget* newToolbar(MainWindow& window, machine::Machine& machine, emulator::Shared& shared, const Programs& programs);

}  // namespace app
