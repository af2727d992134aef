#include "appWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cctype>
#include <vector>

#include "common/files.h"
#include "nanotime/nanotime.h"
#include "settings.h"

namespace app {

std::string_view KeyName(int qtKey, Qt::KeyboardModifiers modifiers) {
  switch (qtKey) {
    case Qt::Key_Escape: return "Escape";
    case Qt::Key_Return: return "Return";
    case Qt::Key_Enter: return (modifiers & Qt::KeypadModifier) ? "KP_Enter" : "Return";
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return "Tab";  // Shift+Tab is still the Tab key
    case Qt::Key_Backspace: return "BackSpace";
    case Qt::Key_Insert: return "Insert";
    case Qt::Key_Delete: return "Delete";
    case Qt::Key_Right: return "Right";
    case Qt::Key_Left: return "Left";
    case Qt::Key_Down: return "Down";
    case Qt::Key_Up: return "Up";
    case Qt::Key_PageUp: return "Prior";
    case Qt::Key_PageDown: return "Next";
    case Qt::Key_Home: return "Home";
    case Qt::Key_End: return "End";
    case Qt::Key_F1: return "F1";
    case Qt::Key_F2: return "F2";
    case Qt::Key_F3: return "F3";
    case Qt::Key_F4: return "F4";
    case Qt::Key_F5: return "F5";
    case Qt::Key_F6: return "F6";
    case Qt::Key_F7: return "F7";
    case Qt::Key_F8: return "F8";
    case Qt::Key_F9: return "F9";
    case Qt::Key_F10: return "F10";
    case Qt::Key_F11: return "F11";
    case Qt::Key_F12: return "F12";
    default: return {};
  }
}

int FitZoom(QSize area) {
  return std::max(1, std::min(area.width(), area.height()) / ruzoz240::kRasterSize);
}

bool LooksLikeIntelHex(std::span<const uint8_t> bytes) {
  bool record = false;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = start;
    while (end < bytes.size() && bytes[end] != '\n') ++end;
    size_t last = end;
    while (last > start && (bytes[last - 1] == '\r' || bytes[last - 1] == ' ' || bytes[last - 1] == '\t')) --last;
    if (last > start) {
      // The shortest record, ":LLAAAATTCC", has 11 characters.
      if (bytes[start] != ':' || last - start < 11) return false;
      for (size_t i = start + 1; i < last; ++i)
        if (!std::isxdigit(bytes[i])) return false;
      record = true;
    }
    start = end + 1;
  }
  return record;
}

Overlay::Overlay(QWidget* parent) : QLabel(parent), hold(new QTimer(this)), fade(new QVariantAnimation(this)) {
  setObjectName("overlay");
  setStyleSheet(
      "QLabel#overlay { background: rgba(0, 0, 0, 190); color: white; padding: 6px 10px; "
      "border-radius: 4px; }");
  setWordWrap(true);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* opacity = new QGraphicsOpacityEffect(this);
  setGraphicsEffect(opacity);
  hold->setSingleShot(true);
  connect(hold, &QTimer::timeout, this, [this] { fade->start(); });
  fade->setStartValue(1.0);
  fade->setEndValue(0.0);
  fade->setDuration(kMessageFadeMs);
  connect(fade, &QVariantAnimation::valueChanged, this,
          [opacity](const QVariant& v) { opacity->setOpacity(v.toDouble()); });
  connect(fade, &QVariantAnimation::finished, this, [this] { hide(); });
  hide();
}

void Overlay::Show(const QString& text, bool theSticky) {
  hold->stop();
  fade->stop();
  static_cast<QGraphicsOpacityEffect*>(graphicsEffect())->setOpacity(1.0);
  setText(text);
  sticky = theSticky;
  Place();
  show();
  raise();
  if (!sticky) hold->start(kMessageMs);
}

void Overlay::Clear() {
  hold->stop();
  fade->stop();
  sticky = false;
  hide();
}

void Overlay::Place() {
  const QWidget* display = parentWidget();
  const int margin = 8;
  const int width = std::max(0, display->width() - 2 * margin);
  setFixedWidth(width);
  adjustSize();
  move(margin, display->height() - height() - margin);
}

Display::Display(QWidget* parent)
    // 0xAARRGGBB words as the renderer writes them; every pixel is opaque, so the opaque format paints
    // without blending.
    : QWidget(parent),
      image(ruzoz240::kRasterSize, ruzoz240::kRasterSize, QImage::Format_RGB32),
      overlay_(new Overlay(this)) {
  image.fill(QColor(0xEE, 0xEE, 0xEE));
  setFixedSize(ruzoz240::kRasterSize, ruzoz240::kRasterSize);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void Display::SetZoom(int theZoom) {
  zoom = std::max(1, theZoom);
  setFixedSize(ruzoz240::kRasterSize * zoom, ruzoz240::kRasterSize * zoom);
  overlay_->Place();
  update();
}

void Display::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Without smooth transformation the painter repeats each pixel: nearest neighbour, exact at an integer
  // zoom.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  for (const QRect& r : event->region()) {
    // Only what needs painting: the raster pixels under r, drawn where they go at this zoom.
    const QRect source(QPoint(r.left() / zoom, r.top() / zoom), QPoint(r.right() / zoom, r.bottom() / zoom));
    painter.drawImage(QRect(source.topLeft() * zoom, source.size() * zoom), image, source);
  }
}

void Display::UpdateRows(int top, int count) {
  update(QRect(0, top * zoom, width(), count * zoom));
}

MainWindow::MainWindow(machine::Machine& theMachine, const config::TarvelConfig& theConfig, emulator::Shared& theShared,
                       Programs thePrograms, QSettings* theSettings)
    : machine(theMachine),
      config(theConfig),
      shared(theShared),
      programs(std::move(thePrograms)),
      settings(theSettings),
      meter(theShared, nanotime::Now()) {
  if (!settings) settings = new QSettings("tarvel", "tarvel", this);
  showError = [](QWidget* parent, const QString& text) { QMessageBox::critical(parent, "Error", text); };
  showSettings = [](QWidget* dialog) { dialog->show(); };
  installFileChoosers();

  setWindowTitle(QString::fromUtf8(kWindowTitle));
  // Our icon, as the icon theme has it under the name "tarvel" once installed.
  QIcon icon;
  icon.addFile(":/icons/tarvel-48.png");
  icon.addFile(":/icons/tarvel-128.png");
  setWindowIcon(icon);
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  addShortcuts(this, machine);

  const auto [width, height] = machine.With([](ruzoz240::ComputerType& c) {
    return std::pair{c.ScreenWidth(), c.ScreenHeight()};
  });
  label_ = new QLabel(QString("Screen size: %1x%2").arg(width).arg(height), this);
  label_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);

  display_ = new Display(this);
  centre = new QWidget(this);
  auto* centreLayout = new QHBoxLayout(centre);
  centreLayout->setContentsMargins(0, 0, 0, 0);
  centreLayout->addWidget(display_, 0, Qt::AlignCenter);

  toolbar_ = newToolbar(*this, machine, shared, programs);

  menuBar_ = newMenuBar();

  auto* stack = new QVBoxLayout(this);
  stack->setMenuBar(menuBar_);
  stack->addWidget(toolbar_);
  stack->addWidget(centre, 1);
  stack->addWidget(label_);
  margins = stack->contentsMargins();
  QPalette black = centre->palette();
  black.setColor(QPalette::Window, Qt::black);
  centre->setPalette(black);

  // The window at 1x: 600x600 below the menu bar (toolbar, picture and status line as without one).
  base = QSize(kWindowSize, kWindowSize + menuBar_->sizeHint().height()).expandedTo(minimumSizeHint());
  resize(base);
  SetZoom(settings->value("zoom", 1).toInt());
  restoreGeometry();
  if (settings->value("fullScreen", false).toBool()) setWindowState(windowState() | Qt::WindowFullScreen);
  refreshMenus();

  paint(false);  // the first picture, before the screen loop's first frame
}

MainWindow::~MainWindow() = default;

ScreenWatch::Job ScreenWatch::Next(const ruzoz240::ComputerType& computer) {
  Job job;
  job.measure = ++frame % emulator::kFramesPerMeasurement == 0;
  const auto& vram = computer.VideoBlock().memory;
  const ruzoz240::VideoRegs regs = computer.VideoRegisters();
  // Comparing the 16 KB costs about a microsecond; copying is needed only when they differ.
  if (!seenValid || regs != seen.Regs() || vram != seen.vram) {
    ruzoz240::CaptureFrame(computer, seen);
    seenValid = true;
    job.draw = true;
  }
  return job;
}

void MainWindow::StartScreenLoop() {
  meter.Restart(machine.With([this](ruzoz240::ComputerType&) { return countsTime(); }));
}

void MainWindow::ScreenFrame(bool measure) {
  paint(measure);
}

void MainWindow::RequestFrame(bool measure) {
  if (measure) measureDue = true;
  if (framePosted.exchange(true)) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        framePosted = false;
        paint(measureDue.exchange(false));
      },
      Qt::QueuedConnection);
}

int64_t MainWindow::countsTime() const {
  // Before the emulator loop's first batch there is no batch time yet.
  const int64_t t = shared.batchTime.load(std::memory_order_relaxed);
  return t != 0 ? t : nanotime::Now();
}

void MainWindow::paint(bool measure) {
  int width = 0, height = 0;
  uint64_t cycles = 0, timerTicks = 0;
  int64_t at = 0;
  std::string_view debugger;
  machine.With([&](ruzoz240::ComputerType& c) {
    ruzoz240::CaptureFrame(c, frame);
    if (measure) {
      // The counts and the time they stand for, all from the same moment between two batches.
      cycles = c.Cycles();
      timerTicks = shared.timerTicks.load();
      at = countsTime();
      width = c.ScreenWidth();
      height = c.ScreenHeight();
      debugger = machine.Debugger().State();  // a fixed text, safe to keep after the lock
    }
  });
  // Only the rows that changed are rendered and repainted: most frames change none (the machine waits
  // for a key) or a few (the blinking cursor, a typed character), and painting is most of a frame's cost.
  auto* raster = reinterpret_cast<uint32_t*>(display_->Image().bits());
  if (!shownValid) {
    ruzoz240::RenderFrame(frame, raster);
    display_->update();
    shown = frame;
    shownValid = true;
  } else if (const auto rows = ruzoz240::ChangedRows(shown, frame); rows.any()) {
    for (int y = 0; y < ruzoz240::kScreenHeight; ++y) {
      if (!rows[static_cast<size_t>(y)]) continue;
      const int first = y;
      while (y + 1 < ruzoz240::kScreenHeight && rows[static_cast<size_t>(y + 1)]) ++y;
      ruzoz240::RenderRows(frame, raster, first, y + 1);
      display_->UpdateRows(2 * first, 2 * (y + 1 - first));  // each machine row is two raster rows
    }
    shown = frame;
  }
  if (measure) {
    meter.Measure(at, cycles, timerTicks);
    label_->setText(
        QString::fromStdString(emulator::formatLabel(width, height, meter.Freq(), meter.FreqTim(), debugger)));
  }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // The window's own keys; the machine ignores all of them. Each acts once per press: a held F12 would
  // otherwise write a screenshot with every repeat, and a held F11 or Pause flip back and forth.
  const bool repeat = event->isAutoRepeat();
  switch (event->key()) {
    case Qt::Key_F11:
      if (!repeat) SetFullScreen(!isFullScreen());
      return;
    case Qt::Key_F12:
      if (!repeat) SaveScreenshot();
      return;
    case Qt::Key_Pause:
      if (!repeat) SetPaused(!Paused());
      return;
    case Qt::Key_Insert:
      if (event->modifiers() & Qt::ShiftModifier) {
        if (!repeat) Paste();
        return;
      }
      break;
    default: break;
  }
  // Every press is a key, auto-repeats included: X flags two quick presses of one key as a repeat when
  // their events share a timestamp, so dropping "repeats" would lose the second letter of a fast "ll".
  const std::string_view name = KeyName(event->key(), event->modifiers());
  if (!name.empty()) {
    machine.With([&](ruzoz240::ComputerType& c) { c.PutKey(name); });
    shared.waker.Wake();
    return;
  }
  // Control characters come only through the named keys and the Ctrl shortcuts.
  const QList<uint> text = event->text().toUcs4();
  if (text.isEmpty() || text[0] < 0x20 || text[0] == 0x7F) {
    QWidget::keyPressEvent(event);
    return;
  }
  const auto rune = static_cast<char32_t>(text[0]);
  machine.With([&](ruzoz240::ComputerType& c) { c.PutRune(rune); });
  shared.waker.Wake();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!SettleUnsaved({0, 1}, "closing")) {
    event->ignore();
    return;
  }
  RememberGeometry();
  QWidget::closeEvent(event);
  QCoreApplication::quit();
}

void MainWindow::SetVersion(const QString& theVersion, const QString& theBuildTime) {
  version = theVersion;
  buildTime = theBuildTime;
}

bool MainWindow::SettleUnsaved(std::initializer_list<int> drives, const QString& before) {
  std::vector<int> modified;
  QStringList names;
  for (int drive : drives) {
    const auto state = machine.Drive(drive);
    if (!state.modified) continue;
    modified.push_back(drive);
    names << QString("%1: (%2)").arg(driveLetter(drive)).arg(ShownName(state.file));
  }
  if (modified.empty()) return true;
  const bool one = modified.size() == 1;
  const QString text = QString("%1 %2 changes that are not saved.\nSave %3 before %4?")
                           .arg(names.join(" and "), one ? "has" : "have", one ? "it" : "them", before);
  switch (askUnsaved(text)) {
    case Unsaved::Cancel: return false;
    case Unsaved::Discard: return true;
    case Unsaved::Save: break;
  }
  for (int drive : modified) {
    const QChar letter = driveLetter(drive);
    std::string file = machine.Drive(drive).file;
    if (file.empty()) {  // a disk that never had a file: where to, then
      const QString chosen = chooseFile(QString("Save %1: as").arg(letter), dialogFolder(), true, kImageFilter);
      if (chosen.isEmpty()) return false;
      file = localPath(chosen);
    }
    if (const common::Error err = machine.SaveFloppyAs(drive, file)) {
      showError(this, QString("%1: was not saved: %2").arg(letter).arg(QString::fromStdString(err.message())));
      return false;
    }
    remember(fromLocal(file));
  }
  return true;
}

QSize MainWindow::windowSizeFor(int theZoom) const {
  const int grow = ruzoz240::kRasterSize * (theZoom - 1);
  return base + QSize(grow, grow);
}

QSize MainWindow::frameMargin() const {
  // The frame is known once the window is shown; before that only the window's own size counts.
  return isVisible() ? frameGeometry().size() - size() : QSize(0, 0);
}

bool MainWindow::ZoomFits(int theZoom) const {
  if (theZoom <= 1) return true;
  const QScreen* on = screen();
  if (!on) return true;
  const QSize need = windowSizeFor(theZoom) + frameMargin();
  const QSize area = on->availableGeometry().size();
  return need.width() <= area.width() && need.height() <= area.height();
}

void MainWindow::keepOnScreen() {
  const QScreen* on = screen();
  if (!on || isFullScreen()) return;
  const QRect area = on->availableGeometry();
  const QRect outer(pos(), size() + frameMargin());
  QPoint to = outer.topLeft();
  if (outer.right() > area.right()) to.setX(area.right() + 1 - outer.width());
  if (outer.bottom() > area.bottom()) to.setY(area.bottom() + 1 - outer.height());
  to.setX(std::max(to.x(), area.left()));
  to.setY(std::max(to.y(), area.top()));
  if (to != outer.topLeft()) move(to);
}

void MainWindow::restoreGeometry() {
  const QSize size = settings->value("windowSize").toSize();
  if (size.isValid()) {
    QSize fit = size.expandedTo(minimumSizeHint());
    if (const QScreen* on = screen()) fit = fit.boundedTo(on->availableGeometry().size()).expandedTo(minimumSizeHint());
    resize(fit);
  }
  const QVariant at = settings->value("windowPosition");
  // A place on a screen that is gone is not kept.
  if (at.isValid() && QGuiApplication::screenAt(at.toPoint() + QPoint(16, 16))) move(at.toPoint());
  keepOnScreen();
}

void MainWindow::RememberGeometry() {
  const bool normal = !(windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
  const QPoint at = normal ? pos() : normalPos;
  const QSize size = normal ? this->size() : normalSize;
  if (!size.isValid()) return;
  settings->setValue("windowPosition", at);
  settings->setValue("windowSize", size);
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (windowState() == Qt::WindowNoState) normalPos = pos();
  // Moved onto another screen, other zooms may fit: a greyed item's shortcut does not fire, so the
  // items follow at once rather than the next time a menu opens.
  refreshMenus();
}

void MainWindow::ShowAsRemembered() {
  if (windowState() & Qt::WindowFullScreen) {
    showFullScreen();
  } else {
    show();
  }
}

void MainWindow::SetZoom(int theZoom) {
  theZoom = std::clamp(theZoom, 1, kMaxZoom);
  while (!ZoomFits(theZoom)) --theZoom;
  zoom = theZoom;
  settings->setValue("zoom", zoom);
  refreshMenus();
  if (isFullScreen()) return;  // full screen keeps its fit; the window gets this zoom back
  setDisplayZoom(zoom);
  // The window around the raster stays as at 1x: it grows by the raster's growth.
  resize(windowSizeFor(zoom));
  keepOnScreen();
}

void MainWindow::SetFullScreen(bool on) {
  settings->setValue("fullScreen", on);
  if (fullScreenAction) fullScreenAction->setChecked(on);
  if (on == isFullScreen()) return;
  if (on) {
    showFullScreen();
  } else {
    showNormal();
  }
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) applyScreenMode();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (isFullScreen()) setDisplayZoom(fullScreenZoom());
  if (windowState() == Qt::WindowNoState) normalSize = size();
}

// What fits the screen the window is on. The window's own size may lag behind, or never follow where no
// window manager gives a full-screen window the screen's size.
int MainWindow::fullScreenZoom() const {
  const QScreen* on = screen();
  return FitZoom(on ? on->geometry().size() : size());
}

// The layouts take the display's new size at once: the window's minimum size shrinks before a resize
// asks for less, and the display is centred again before anything is drawn.
void MainWindow::setDisplayZoom(int theZoom) {
  if (display_->Zoom() == theZoom) return;
  display_->SetZoom(theZoom);
  centre->layout()->activate();
  layout()->activate();
}

// Full screen: only the picture, at the largest zoom that fits, centred on black. In a window: the
// toolbar and the status line around the picture at the chosen zoom.
void MainWindow::applyScreenMode() {
  const bool full = isFullScreen();
  menuBar_->setVisible(!full);
  toolbar_->setVisible(!full);
  label_->setVisible(!full);
  layout()->setContentsMargins(full ? QMargins() : margins);
  // A full-screen picture larger than the window is yet must not raise the window's minimum size: the
  // resize that would follow ends full screen (a remembered full screen on a large screen did not
  // come back).
  layout()->setSizeConstraint(full ? QLayout::SetNoConstraint : QLayout::SetDefaultConstraint);
  centre->setAutoFillBackground(full);  // its palette's window colour is black
  setDisplayZoom(full ? fullScreenZoom() : zoom);
}

bool MainWindow::Paused() const {
  return shared.paused.load();
}

void MainWindow::SetPaused(bool on) {
  shared.paused = on;
  if (pauseAction) pauseAction->setChecked(on);
  if (on) {
    overlay()->Show("Paused", true);
  } else if (overlay()->Sticky()) {
    overlay()->Clear();
  }
}

void MainWindow::PowerCycle() {
  if (!SettleUnsaved({0, 1}, "power off and on")) return;
  machine.With([this](ruzoz240::ComputerType& c) { c.PowerOn(programs.serial); });
}

void MainWindow::report(const common::Error& err, const QString& done) {
  if (err) {
    showError(this, QString::fromStdString(err.message()));
  } else {
    overlay()->Show(done);
  }
}

void MainWindow::SaveFloppy(int drive) {
  // The machine copies the sectors under its lock and writes the file outside it.
  const std::string file = machine.Drive(drive).file;
  const common::Error err = machine.SaveFloppy(drive);
  report(err, QString("Saved %1: to %2").arg(driveLetter(drive)).arg(ShownName(file)));
  if (!err) remember(QString::fromStdString(file));
}

void MainWindow::LoadFloppy(int drive) {
  const std::string file = machine.Drive(drive).file;
  const common::Error err = machine.LoadFloppy(drive);
  report(err, QString("Loaded %1: from %2").arg(driveLetter(drive)).arg(ShownName(file)));
  if (!err) remember(QString::fromStdString(file));
}

void MainWindow::OpenSettings() {
  // Each opening edits a fresh copy; neither button applies it or writes the file.
  auto* dialog = new SettingsDialog(config.Clone(), this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  showSettings(dialog);
}

void MainWindow::SetFullSpeed(bool on) {
  shared.fullSpeed = on;
  machine.With([on](ruzoz240::ComputerType& c) {
    c.SetCPUFrequency(on ? ruzoz240::kFullSpeedCPUFrequency : ruzoz240::kNormalCPUFrequency);
  });
  // The toolbar's button of the speed that is on stays pressed, as the menu's item stays checked.
  if (auto* b = toolbar_->findChild<QToolButton*>(on ? "fullSpeed" : "normalSpeed")) b->setChecked(true);
  if (speedActions) speedActions->actions()[on ? 1 : 0]->setChecked(true);
}

void MainWindow::Reset() {
  shared.needReset = true;
}

void MainWindow::SendToSerial(const QString& file) {
  const std::string path = localPath(file);
  auto bytes = common::files::ReadBytes(path, kSerialFileLimit);
  if (!bytes) {
    showError(this, QString::fromStdString(bytes.error().message()));
    return;
  }
  const QString name = ShownName(path);
  if (bytes->empty()) {
    showError(this, QString("%1: empty file").arg(file));
    return;
  }
  // The monitor's L wants Intel HEX; a program reading the line itself may want raw bytes.
  if (!LooksLikeIntelHex(*bytes) &&
      !confirm("Send file to serial line",
               QString("%1 does not look like Intel HEX. Send its %2 bytes anyway?").arg(name).arg(bytes->size())))
    return;
  machine.With([&](ruzoz240::ComputerType& c) { c.SetSerialBytes(*bytes); });
  overlay()->Show(QString("%1 queued for the serial line (%2 bytes)").arg(name).arg(bytes->size()));
}

void MainWindow::ShowKeyboardHelp() {
  showText("Keyboard and terminal", KeyboardHelpText(), true);
}

void MainWindow::ShowAbout() {
  showText("About Tarvel", AboutText(version, buildTime, config), false);
}

void addShortcuts(QWidget* canvas, machine::Machine& machine) {
  for (int letter = 'A'; letter <= 'Z'; ++letter) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(letter)), canvas);
    shortcut->setContext(Qt::WindowShortcut);
    const auto code = static_cast<uint8_t>(letter - 0x40);
    QObject::connect(shortcut, &QShortcut::activated, canvas,
                     [&machine, code] { machine.With([code](ruzoz240::ComputerType& c) { c.PutCtrlKey(code); }); });
  }
}

namespace {

// A theme icon, or the style's own when there is no icon theme.
QIcon themeIcon(const char* name, QStyle::StandardPixmap fallback) {
  return QIcon::fromTheme(QString::fromLatin1(name), QApplication::style()->standardIcon(fallback));
}

QFrame* separator(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

QToolButton* button(QWidget* parent, const QString& text, const QIcon& icon, const QString& tip) {
  auto* b = new QToolButton(parent);
  b->setIcon(icon);
  b->setText(text);
  b->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
  b->setAutoRaise(true);
  b->setToolTip(tip);
  b->setFocusPolicy(Qt::NoFocus);  // keys go to the machine, never to a toolbar button
  return b;
}

}  // namespace

QWidget* newToolbar(MainWindow& window, machine::Machine& machine, emulator::Shared& shared, const Programs& programs) {
  auto* bar = new QWidget(&window);
  bar->setObjectName("toolbar");
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);

  for (int drive = 0; drive < 2; ++drive) {
    const QString letter = QString(QChar(0x42 + drive));
    row->addWidget(new QLabel(letter + ":", bar));
    auto* icons = new QToolBar(bar);
    icons->setFocusPolicy(Qt::NoFocus);
    icons->setIconSize(QSize(16, 16));
    icons->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);  // both icons always show
    QAction* save = icons->addAction(themeIcon("document-save", QStyle::SP_DialogSaveButton), "Save");
    save->setToolTip(QString("Save drive %1: to its image file").arg(letter));
    QObject::connect(save, &QAction::triggered, &window, [&window, drive] { window.SaveFloppy(drive); });
    QAction* load = icons->addAction(themeIcon("document-open", QStyle::SP_DirOpenIcon), "Load");
    load->setToolTip(QString("Load drive %1: from its image file").arg(letter));
    QObject::connect(load, &QAction::triggered, &window, [&window, drive] { window.LoadFloppy(drive); });
    for (QAction* a : icons->actions())
      if (QWidget* w = icons->widgetForAction(a)) w->setFocusPolicy(Qt::NoFocus);
    row->addWidget(icons);
  }

  auto loader = [&machine](std::span<const uint8_t> bytes) {
    return [&machine, bytes] { machine.With([bytes](ruzoz240::ComputerType& c) { c.SetRamBytes(bytes); }); };
  };
  const QIcon download = themeIcon("go-down", QStyle::SP_ArrowDown);
  const std::pair<const char*, std::span<const uint8_t>> builtIn[] = {{"1", programs.ram1}, {"2", programs.ram2}};
  const QString titles[] = {programs.title1, programs.title2};
  for (int i = 0; i < 2; ++i) {
    row->addWidget(separator(bar));
    auto* b = button(bar, builtIn[i].first, download, QString("Load %1 at 0100h").arg(titles[i]));
    QObject::connect(b, &QToolButton::clicked, &window, loader(builtIn[i].second));
    row->addWidget(b);
  }
  row->addWidget(separator(bar));

  auto* ctrlC = button(bar, "Ctrl+C", themeIcon("system-log-out", QStyle::SP_BrowserStop), "Send Ctrl+C");
  QObject::connect(ctrlC, &QToolButton::clicked, &window,
                   [&machine] { machine.With([](ruzoz240::ComputerType& c) { c.PutCtrlKey(0x03); }); });
  row->addWidget(ctrlC);
  row->addWidget(separator(bar));

  auto* normal = button(bar, "", themeIcon("media-playback-start", QStyle::SP_MediaPlay), "Normal speed (2.5 MHz)");
  normal->setObjectName("normalSpeed");
  QObject::connect(normal, &QToolButton::clicked, &window, [&window] { window.SetFullSpeed(false); });
  row->addWidget(normal);
  auto* full = button(bar, "", themeIcon("media-seek-forward", QStyle::SP_MediaSeekForward), "Full speed");
  full->setObjectName("fullSpeed");
  QObject::connect(full, &QToolButton::clicked, &window, [&window] { window.SetFullSpeed(true); });
  row->addWidget(full);
  // The button of the speed that is on stays pressed.
  auto* speeds = new QButtonGroup(bar);
  for (QToolButton* b : {normal, full}) {
    b->setCheckable(true);
    speeds->addButton(b);
  }
  (shared.fullSpeed ? full : normal)->setChecked(true);
  row->addWidget(separator(bar));

  auto* settings = button(bar, "", themeIcon("preferences-system", QStyle::SP_FileDialogDetailedView), "Settings");
  QObject::connect(settings, &QToolButton::clicked, &window, [&window] { window.OpenSettings(); });
  row->addWidget(settings);
  row->addStretch(1);

  auto* reset = button(bar, "Reset", themeIcon("view-refresh", QStyle::SP_BrowserReload), "Reset the processor");
  QObject::connect(reset, &QToolButton::clicked, &window, [&window] { window.Reset(); });
  row->addWidget(reset);
  return bar;
}

}  // namespace app
