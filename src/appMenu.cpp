// The menu bar, the display's context menu and what they reach: disks (insert, save as, new blank disk,
// recent images, drops), pasting, the serial line, the zoom, full screen, screenshots, pause and power.

#include <QActionGroup>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>
#include <string>
#include <string_view>

#include "appWindow.h"
#include "common/files.h"

namespace app {

// Drives count from 0 here: 0 is B and 1 is C. The number is not checked.
QChar driveLetter(int drive) {
  return QChar('B' + drive);
}

// Gives the bytes the file system uses for the name. Paths are std::string in this form on the
// machine's side and QString in the window; fromLocal is the way back.
std::string localPath(const QString& file) {
  return QFile::encodeName(file).toStdString();
}

QString fromLocal(const std::string& file) {
  return QFile::decodeName(QByteArray::fromStdString(file));
}

namespace {

constexpr const char* kHexFilter = "Intel HEX (*.hex *.ihx);;All files (*)";

// The one local file a drag carries, or empty.
QString droppedFile(const QMimeData* mime) {
  // Of several dropped files only the first counts, and a web link gives an empty string. Both
  // drag handlers take empty as "not for us".
  if (!mime || !mime->hasUrls()) return {};
  const QList<QUrl> urls = mime->urls();
  if (urls.isEmpty() || !urls.first().isLocalFile()) return {};
  return urls.first().toLocalFile();
}

}  // namespace

QString ShownName(const std::string& file) {
  if (file.empty()) return "(no file)";
  return QFileInfo(fromLocal(file)).fileName();
}

// Every question put to the user here goes through a function member, so the callers depend only
// on the answers and another function can take a dialog's place.
void MainWindow::installFileChoosers() {
  // A cancelled dialog returns an empty string, which the Ask methods take as "do nothing".
  chooseFile = [this](const QString& title, const QString& start, bool save, const QString& filter) {
    return save ? QFileDialog::getSaveFileName(this, title, start, filter)
                : QFileDialog::getOpenFileName(this, title, start, filter);
  };
  chooseDrive = [this](const QPoint& at) {
    QMenu menu(this);
    QAction* b = menu.addAction("Insert into B:");
    QAction* c = menu.addAction("Insert into C:");
    // exec gives null when the menu is closed without a choice. That matches neither action and
    // becomes -1, which callers test with drive >= 0.
    QAction* chosen = menu.exec(at);
    return chosen == b ? 0 : chosen == c ? 1 : -1;
  };
  screenshotFolder = [] {
    // The system may name a pictures folder that does not exist, hence the isDir test before it is
    // used.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
    return QDir::currentPath();
  };
  askUnsaved = [this](const QString& text) {
    QMessageBox box(QMessageBox::Warning, "Unsaved disk", text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Save);
    // Alt+S, Alt+D and Escape (or Alt+C), whatever order the style gives the buttons.
    box.button(QMessageBox::Save)->setText("&Save");
    box.button(QMessageBox::Discard)->setText("&Discard");
    box.button(QMessageBox::Cancel)->setText("&Cancel");
    box.exec();
    if (box.clickedButton() == box.button(QMessageBox::Save)) return Unsaved::Save;
    if (box.clickedButton() == box.button(QMessageBox::Discard)) return Unsaved::Discard;
    // Closing the box in any other way counts as Cancel, so unsaved sectors are dropped only on an
    // explicit Discard.
    return Unsaved::Cancel;
  };
  confirm = [this](const QString& title, const QString& text) {
    // No is the default button, so a stray Enter does not confirm.
    return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
  };
  showText = [this](const QString& title, const QString& text, bool markdown) {
    QDialog dialog(this);
    dialog.setWindowTitle(title);
    auto* browser = new QTextBrowser(&dialog);
    // Links open in the system's browser instead of replacing the text in this dialog.
    browser->setOpenExternalLinks(true);
    if (markdown) {
      browser->setMarkdown(text);
    } else {
      browser->setHtml(text);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // The Close button has the reject role, so it raises rejected and not accepted; without this
    // connection it would do nothing.
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* column = new QVBoxLayout(&dialog);
    column->addWidget(browser);
    column->addWidget(buttons);
    dialog.resize(markdown ? 680 : 520, markdown ? 620 : 420);
    dialog.exec();
  };
}

// Takes the folder of the first drive that has a file, B before C. With no file in either, the
// empty result leaves the starting folder to the dialog.
QString MainWindow::dialogFolder() const {
  for (int drive = 0; drive < 2; ++drive) {
    const std::string file = machine.Drive(drive).file;
    if (!file.empty()) return QFileInfo(fromLocal(file)).absolutePath();
  }
  return {};
}

void MainWindow::AskInsertDisk(int drive) {
  const QString file =
      chooseFile(QString("Insert disk into %1:").arg(driveLetter(drive)), dialogFolder(), false, kImageFilter);
  if (!file.isEmpty()) InsertDisk(drive, file);
}

void MainWindow::AskSaveDiskAs(int drive) {
  // The drive's present file is proposed, name included; a drive without one starts in
  // dialogFolder instead.
  const QString current = fromLocal(machine.Drive(drive).file);
  const QString file = chooseFile(QString("Save %1: as").arg(driveLetter(drive)),
                                  current.isEmpty() ? dialogFolder() : current, true, kImageFilter);
  if (!file.isEmpty()) SaveDiskAs(drive, file);
}

void MainWindow::AskNewBlankDisk() {
  const QString file = chooseFile("New blank disk", dialogFolder(), true, kImageFilter);
  if (file.isEmpty()) return;
  // The drive is asked for after the file, and NewBlankDisk runs only once both are known, so
  // cancelling either question changes nothing.
  const int drive = chooseDrive(QCursor::pos());
  if (drive >= 0) NewBlankDisk(drive, file);
}

void MainWindow::AskSendToSerial() {
  const QString file = chooseFile("Send file to serial line", dialogFolder(), false, kHexFilter);
  if (!file.isEmpty()) SendToSerial(file);
}

// Built afresh for each opening, so the texts, check marks and enabled states are read once here
// and need no refreshing, unlike those of the menu bar. The caller owns the menu.
QMenu* MainWindow::NewContextMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  for (int drive = 0; drive < 2; ++drive) {
    const auto state = machine.Drive(drive);
    QString text =
        QString("%1: %2")
            .arg(driveLetter(drive))
            .arg(state.file.empty() ? QString("(no file)") : QDir::toNativeSeparators(fromLocal(state.file)));
    if (state.modified) text += " (modified)";
    // Disabled because these first two lines only tell what is in the drives.
    menu->addAction(text)->setEnabled(false);
  }
  menu->addSeparator();

  for (int drive = 0; drive < 2; ++drive) {
    connect(menu->addAction(QString("Insert disk into %1:…").arg(driveLetter(drive))), &QAction::triggered, this,
            [this, drive] { AskInsertDisk(drive); });
  }
  for (int drive = 0; drive < 2; ++drive) {
    connect(menu->addAction(QString("Save %1: as…").arg(driveLetter(drive))), &QAction::triggered, this,
            [this, drive] { AskSaveDiskAs(drive); });
  }
  connect(menu->addAction("New blank disk…"), &QAction::triggered, this, [this] { AskNewBlankDisk(); });
  QMenu* recent = menu->addMenu("Recent images");
  for (const QString& file : RecentImages()) {
    connect(recent->addAction(QDir::toNativeSeparators(file)), &QAction::triggered, this,
            [this, file] { insertChosen(file, QCursor::pos()); });
  }
  recent->setEnabled(!recent->isEmpty());
  menu->addSeparator();

  connect(menu->addAction("Paste text\tShift+Ins"), &QAction::triggered, this, [this] { Paste(); });
  menu->addSeparator();

  QMenu* theZoom = menu->addMenu("Zoom");
  // An action group is exclusive by default, so choosing one zoom clears the mark on the other.
  auto* zooms = new QActionGroup(theZoom);
  for (int z = 1; z <= kMaxZoom; ++z) {
    QAction* a = theZoom->addAction(QString("%1×").arg(z));
    a->setCheckable(true);
    a->setChecked(z == zoom);
    a->setEnabled(ZoomFits(z));
    zooms->addAction(a);
    connect(a, &QAction::triggered, this, [this, z] { SetZoom(z); });
  }
  QAction* full = menu->addAction("Full screen\tF11");
  full->setCheckable(true);
  full->setChecked(isFullScreen());
  connect(full, &QAction::triggered, this, [this](bool on) { SetFullScreen(on); });
  connect(menu->addAction("Save screenshot\tF12"), &QAction::triggered, this, [this] { SaveScreenshot(); });
  menu->addSeparator();

  QAction* pause = menu->addAction(Paused() ? "Resume\tPause" : "Pause\tPause");
  pause->setCheckable(true);
  pause->setChecked(Paused());
  // triggered carries the state after the click: while paused the item is checked, a click
  // unchecks it, and SetPaused(false) resumes the machine.
  connect(pause, &QAction::triggered, this, [this](bool on) { SetPaused(on); });
  connect(menu->addAction("Power off and on"), &QAction::triggered, this, [this] { PowerCycle(); });
  return menu;
}

// Makes the bar once and keeps the items whose state can change in members; refreshMenus brings
// those up to date when a menu is about to open.
QMenuBar* MainWindow::newMenuBar() {
  auto* bar = new QMenuBar(this);
  bar->setObjectName("menubar");
  // Clicking the bar must not take the keyboard focus away from where typed keys are handled.
  bar->setFocusPolicy(Qt::NoFocus);
  // Shortcuts of our own work in full screen too, where the menu bar is hidden: the window has the
  // actions as well. The keys the window already takes (F11, F12, Pause, Shift+Insert) are only shown
  // beside their items, after a tab, so that a press acts once.
  auto item = [this](QMenu* menu, const QString& text, auto&& slot, QKeySequence keys = {}) {
    QAction* a = menu->addAction(text);
    if (!keys.isEmpty()) {
      a->setShortcut(keys);
      a->setShortcutContext(Qt::WindowShortcut);
      // Holding the keys down triggers the action once, not over and over.
      a->setAutoRepeat(false);
      addAction(a);
    }
    // The slot may take the checked state or nothing at all; connect drops an argument the slot
    // does not accept.
    connect(a, &QAction::triggered, this, slot);
    return a;
  };

  QMenu* file = bar->addMenu("&File");
  // One mnemonic each: Alt+F, then B or C inserts, S or E saves, A or V saves as.
  for (int drive = 0; drive < 2; ++drive)
    item(file, QString("Insert disk into &%1:…").arg(driveLetter(drive)), [this, drive] { AskInsertDisk(drive); });
  file->addSeparator();
  for (int drive = 0; drive < 2; ++drive)
    item(file, drive == 0 ? "&Save B:" : "Sav&e C:", [this, drive] { SaveFloppy(drive); });
  for (int drive = 0; drive < 2; ++drive)
    item(file, drive == 0 ? "Save B: &as…" : "Sa&ve C: as…", [this, drive] { AskSaveDiskAs(drive); });
  item(file, "&New blank disk…", [this] { AskNewBlankDisk(); });
  recentMenu = file->addMenu("&Recent images");
  file->addSeparator();
  item(file, "Save screens&hot\tF12", [this] { SaveScreenshot(); });
  file->addSeparator();
  // close() sends the window a close event, which can still be refused, where quitting the
  // application directly would not ask the window this way.
  item(
      file, "&Quit", [this] { close(); }, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Q));
  connect(file, &QMenu::aboutToShow, this, [this] {
    // The list is made afresh each time. An item's work runs once the menu has closed, from the event
    // loop: its action may be gone by the time the work asks its questions.
    recentMenu->clear();
    for (const QString& image : RecentImages()) {
      connect(recentMenu->addAction(QDir::toNativeSeparators(image)), &QAction::triggered, this, [this, image] {
        // The position is taken at the click, since the pointer may have moved by the time the
        // delayed call opens the drive menu there.
        const QPoint at = QCursor::pos();
        QTimer::singleShot(0, this, [this, image, at] { insertChosen(image, at); });
      });
    }
    // Comes after the list is refilled. It also sets whether the submenu can be opened at all.
    refreshMenus();
  });

  QMenu* machineMenu = bar->addMenu("&Machine");
  pauseAction = item(machineMenu, "&Pause\tPause", [this](bool on) { SetPaused(on); });
  pauseAction->setCheckable(true);
  machineMenu->addSeparator();
  speedActions = new QActionGroup(machineMenu);
  // Read once for both items, so that exactly one of them starts out checked.
  const bool full = shared.fullSpeed;
  // The order matters: refreshMenus finds the items by position, 0 for normal speed and 1 for full
  // speed.
  for (const bool on : {false, true}) {
    QAction* a = item(machineMenu, on ? "&Full speed" : "&Normal speed", [this, on] { SetFullSpeed(on); });
    a->setCheckable(true);
    a->setChecked(on == full);
    speedActions->addAction(a);
  }
  machineMenu->addSeparator();
  item(machineMenu, "&Reset", [this] { Reset(); });
  item(machineMenu, "Power &off and on", [this] { PowerCycle(); });
  machineMenu->addSeparator();
  item(machineMenu, "Paste &text\tShift+Ins", [this] { Paste(); });
  item(machineMenu, "&Send file to serial line…", [this] { AskSendToSerial(); });
  connect(machineMenu, &QMenu::aboutToShow, this, [this] { refreshMenus(); });

  QMenu* view = bar->addMenu("&View");
  auto* zooms = new QActionGroup(view);
  for (int z = 1; z <= kMaxZoom; ++z) {
    // The key is computed from the digit, Key_0 + 2 being Key_2 for zoom 2, so this holds for
    // zooms up to 9.
    QAction* a = item(
        view, QString("Zoom &%1×").arg(z), [this, z] { SetZoom(z); },
        QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_0 + z)));
    a->setCheckable(true);
    zooms->addAction(a);
    // Appended in rising order, so zoom z sits at index z - 1, where refreshMenus looks for it.
    zoomActions << a;
  }
  view->addSeparator();
  fullScreenAction = item(view, "F&ull screen\tF11", [this](bool on) { SetFullScreen(on); });
  fullScreenAction->setCheckable(true);
  connect(view, &QMenu::aboutToShow, this, [this] { refreshMenus(); });

  QMenu* help = bar->addMenu("&Help");
  item(help, "&Keyboard and terminal", [this] { ShowKeyboardHelp(); });
  item(help, "&About Tarvel", [this] { ShowAbout(); });
  return bar;
}

void MainWindow::refreshMenus() {
  // The pointers used below are set while the menu bar is being built. Without a bar there is
  // nothing to update, yet remember calls this after every change to the list.
  if (!menuBar_) return;
  recentMenu->setEnabled(!RecentImages().isEmpty());
  // setChecked raises toggled but not triggered, and the slots hang on triggered. Updating the
  // marks therefore never pauses the machine, changes its speed or sets the zoom.
  pauseAction->setChecked(Paused());
  speedActions->actions()[shared.fullSpeed ? 1 : 0]->setChecked(true);
  for (int z = 1; z <= kMaxZoom; ++z) {
    QAction* a = zoomActions[z - 1];
    a->setChecked(z == zoom);
    a->setEnabled(ZoomFits(z));
  }
  fullScreenAction->setChecked(isFullScreen());
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
  // The picture's menu: on the display and the area around it, not on the toolbar or the status line.
  if (!centre->geometry().contains(event->pos())) return;
  // The chosen action runs inside exec, a dialog's event loop with it; the menu goes only after both
  // have returned. (Deleted on aboutToHide, it went inside such a dialog's loop, under the action.)
  const std::unique_ptr<QMenu> menu(NewContextMenu(this));
  // Blocks until the menu has closed and the chosen action has finished; only then does the
  // unique_ptr delete the menu.
  menu->exec(event->globalPos());
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Unless the drag is accepted here, Qt sends no drop event, so anything but a local file is
  // turned away while still being dragged.
  if (!droppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QString file = droppedFile(event->mimeData());
  if (file.isEmpty()) return;
  event->acceptProposedAction();
  // The drive menu waits for the user: let the drop finish first.
  const QPoint at = mapToGlobal(event->position().toPoint());
  // File name and position are captured by value, because the event no longer exists when the
  // timer fires.
  QTimer::singleShot(0, this, [this, file, at] { insertChosen(file, at); });
}

// Recent images and dropped files both end here: the user picks the drive, and InsertDisk does the
// rest.
void MainWindow::insertChosen(const QString& file, const QPoint& at) {
  const int drive = chooseDrive(at);
  if (drive >= 0) InsertDisk(drive, file);
}

void MainWindow::InsertDisk(int drive, const QString& file) {
  // Has to come before the insert, which replaces the disk in the drive. A false answer leaves
  // drive and list as they were.
  if (!SettleUnsaved({drive}, QString("inserting %1").arg(ShownName(localPath(file))))) return;
  const common::Error err = machine.InsertFloppy(drive, localPath(file));
  report(err, QString("Inserted %1 into %2:").arg(ShownName(localPath(file))).arg(driveLetter(drive)));
  // Only an image that went in without error joins the recent list.
  if (!err) remember(file);
}

// Nothing in the drive is thrown away by saving, so unlike the two insert methods this one does
// not call SettleUnsaved.
void MainWindow::SaveDiskAs(int drive, const QString& file) {
  const common::Error err = machine.SaveFloppyAs(drive, localPath(file));
  report(err, QString("Saved %1: to %2").arg(driveLetter(drive)).arg(ShownName(localPath(file))));
  if (!err) remember(file);
}

void MainWindow::NewBlankDisk(int drive, const QString& file) {
  // The drive's old disk is settled first, before the machine is asked for the new image.
  if (!SettleUnsaved({drive}, QString("inserting the new blank disk %1").arg(ShownName(localPath(file))))) return;
  const common::Error err = machine.NewBlankFloppy(drive, localPath(file));
  report(err, QString("New blank disk %1 in %2:").arg(ShownName(localPath(file))).arg(driveLetter(drive)));
  if (!err) remember(file);
}

QStringList MainWindow::RecentImages() const {
  // Read from the settings at each call, so there is no second copy to keep in step; a missing key
  // gives an empty list.
  return settings->value("recentImages").toStringList();
}

void MainWindow::remember(const QString& file) {
  if (file.isEmpty()) return;
  // Made absolute so that one file reached by different relative paths has a single entry.
  const QString path = QFileInfo(file).absoluteFilePath();
  QStringList list = RecentImages();
  // Removing before prepending moves a known image to the front without a duplicate: a, b, c
  // becomes c, a, b when c is used again.
  list.removeAll(path);
  list.prepend(path);
  while (list.size() > kRecentImages) list.removeLast();
  settings->setValue("recentImages", list);
  refreshMenus();
}

void MainWindow::Paste() {
  PasteText(QGuiApplication::clipboard()->text());
}

void MainWindow::PasteText(const QString& text) {
  // UTF-32 holds one element per code point, so a character outside the basic plane counts once,
  // and taken and size() are in the same unit.
  const std::u32string chars = text.toStdU32String();
  const size_t taken = machine.With([&](ruzoz240::ComputerType& c) { return c.PutText(chars); });
  // Comes after the text has been queued, so whoever wakes finds the keys there.
  shared.waker.Wake();
  // PutText may take only the beginning of the text. What did not fit is not kept for later, so
  // the user is told how much arrived.
  if (taken < chars.size()) {
    overlay()->Show(QString("The key queue is full: %1 of %2 characters pasted").arg(taken).arg(chars.size()));
  }
}

// Returns the path of the saved picture, or an empty string when writing failed and the error has
// been shown.
QString MainWindow::SaveScreenshot() {
  ruzoz240::Frame theFrame;
  // Only the capture runs inside With; drawing, encoding and writing work on the copied frame and
  // do not hold up the machine.
  machine.With([&](ruzoz240::ComputerType& c) { ruzoz240::CaptureFrame(c, theFrame); });
  // At four bytes a pixel the rows have no padding, so RenderFrame can fill the image as one
  // continuous array of 32-bit pixels.
  QImage image(ruzoz240::kRasterSize, ruzoz240::kRasterSize, QImage::Format_RGB32);
  ruzoz240::RenderFrame(theFrame, reinterpret_cast<uint32_t*>(image.bits()));

  const QDir folder(screenshotFolder());
  const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
  // A second picture within the same second does not replace the first.
  QString path = folder.filePath(QString("tarvel-%1.png").arg(stamp));
  // Tries suffixes from 2 upwards until a name is free, so the third picture of one second ends in
  // -3.
  for (int n = 2; QFileInfo::exists(path); ++n) path = folder.filePath(QString("tarvel-%1-%2.png").arg(stamp).arg(n));

  // The PNG is encoded in memory first, so the file is written in one call whose error can be
  // shown.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  // The size is given explicitly because PNG data contains zero bytes, at which a plain C string
  // would end.
  const common::Error err = common::files::ReplaceFile(
      localPath(path), std::string_view(png.constData(), static_cast<size_t>(png.size())), 0666);
  if (err) {
    showError(this, QString::fromStdString(err.message()));
    return {};
  }
  overlay()->Show(QString("Screenshot saved to %1").arg(QDir::toNativeSeparators(path)));
  return path;
}

}  // namespace app
