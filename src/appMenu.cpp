// The display's context menu and what it reaches: disks (insert, save as, new blank disk, recent images,
// drops), pasting, the zoom, full screen, screenshots, pause and power.

#include <QActionGroup>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <array>
#include <string>
#include <string_view>

#include "appWindow.h"
#include "common/files.h"

namespace app {
namespace {

constexpr const char* kImageFilter = "Disk images (*.img);;All files (*)";

QChar driveLetter(int drive) {
  return QChar('B' + drive);
}

std::string localPath(const QString& file) {
  return QFile::encodeName(file).toStdString();
}

QString fromLocal(const std::string& file) {
  return QFile::decodeName(QByteArray::fromStdString(file));
}

// The one local file a drag carries, or empty.
QString droppedFile(const QMimeData* mime) {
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

void MainWindow::installFileChoosers() {
  chooseFile = [this](const QString& title, const QString& start, bool save) {
    return save ? QFileDialog::getSaveFileName(this, title, start, kImageFilter)
                : QFileDialog::getOpenFileName(this, title, start, kImageFilter);
  };
  chooseDrive = [this](const QPoint& at) {
    QMenu menu(this);
    QAction* b = menu.addAction("Insert into B:");
    QAction* c = menu.addAction("Insert into C:");
    QAction* chosen = menu.exec(at);
    return chosen == b ? 0 : chosen == c ? 1 : -1;
  };
  screenshotFolder = [] {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
    return QDir::currentPath();
  };
}

QMenu* MainWindow::NewContextMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  QString folder;  // where the dialogs start: beside drive B's file, or C's
  std::array<machine::Machine::DriveState, 2> drives;
  for (int drive = 0; drive < 2; ++drive) {
    const auto& state = drives[static_cast<size_t>(drive)] = machine.Drive(drive);
    QString text =
        QString("%1: %2")
            .arg(driveLetter(drive))
            .arg(state.file.empty() ? QString("(no file)") : QDir::toNativeSeparators(fromLocal(state.file)));
    if (state.modified) text += " (modified)";
    menu->addAction(text)->setEnabled(false);
    if (folder.isEmpty() && !state.file.empty()) folder = QFileInfo(fromLocal(state.file)).absolutePath();
  }
  menu->addSeparator();

  for (int drive = 0; drive < 2; ++drive) {
    const QString title = QString("Insert disk into %1:").arg(driveLetter(drive));
    connect(menu->addAction(title + "…"), &QAction::triggered, this, [this, drive, title, folder] {
      const QString file = chooseFile(title, folder, false);
      if (!file.isEmpty()) InsertDisk(drive, file);
    });
  }
  for (int drive = 0; drive < 2; ++drive) {
    const QString title = QString("Save %1: as").arg(driveLetter(drive));
    const QString current = fromLocal(drives[static_cast<size_t>(drive)].file);
    connect(menu->addAction(title + "…"), &QAction::triggered, this, [this, drive, title, current, folder] {
      const QString file = chooseFile(title, current.isEmpty() ? folder : current, true);
      if (!file.isEmpty()) SaveDiskAs(drive, file);
    });
  }
  connect(menu->addAction("New blank disk…"), &QAction::triggered, this, [this, folder] {
    const QString file = chooseFile("New blank disk", folder, true);
    if (file.isEmpty()) return;
    const int drive = chooseDrive(QCursor::pos());
    if (drive >= 0) NewBlankDisk(drive, file);
  });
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
  auto* zooms = new QActionGroup(theZoom);
  for (int z = 1; z <= kMaxZoom; ++z) {
    QAction* a = theZoom->addAction(QString("%1×").arg(z));
    a->setCheckable(true);
    a->setChecked(z == zoom);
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
  connect(pause, &QAction::triggered, this, [this](bool on) { SetPaused(on); });
  connect(menu->addAction("Power off and on"), &QAction::triggered, this, [this] { PowerCycle(); });
  return menu;
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
  // The picture's menu: on the display and the area around it, not on the toolbar or the status line.
  if (!centre->geometry().contains(event->pos())) return;
  QMenu* menu = NewContextMenu(this);
  // Gone once it closes; an action that opens a dialog runs before the deletion takes place.
  connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
  menu->popup(event->globalPos());
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!droppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  const QString file = droppedFile(event->mimeData());
  if (file.isEmpty()) return;
  event->acceptProposedAction();
  // The drive menu waits for the user: let the drop finish first.
  const QPoint at = mapToGlobal(event->position().toPoint());
  QTimer::singleShot(0, this, [this, file, at] { insertChosen(file, at); });
}

void MainWindow::insertChosen(const QString& file, const QPoint& at) {
  const int drive = chooseDrive(at);
  if (drive >= 0) InsertDisk(drive, file);
}

void MainWindow::InsertDisk(int drive, const QString& file) {
  const common::Error err = machine.InsertFloppy(drive, localPath(file));
  report(err, QString("Inserted %1 into %2:").arg(ShownName(localPath(file))).arg(driveLetter(drive)));
  if (!err) remember(file);
}

void MainWindow::SaveDiskAs(int drive, const QString& file) {
  const common::Error err = machine.SaveFloppyAs(drive, localPath(file));
  report(err, QString("Saved %1: to %2").arg(driveLetter(drive)).arg(ShownName(localPath(file))));
  if (!err) remember(file);
}

void MainWindow::NewBlankDisk(int drive, const QString& file) {
  const common::Error err = machine.NewBlankFloppy(drive, localPath(file));
  report(err, QString("New blank disk %1 in %2:").arg(ShownName(localPath(file))).arg(driveLetter(drive)));
  if (!err) remember(file);
}

QStringList MainWindow::RecentImages() const {
  return settings->value("recentImages").toStringList();
}

void MainWindow::remember(const QString& file) {
  if (file.isEmpty()) return;
  const QString path = QFileInfo(file).absoluteFilePath();
  QStringList list = RecentImages();
  list.removeAll(path);
  list.prepend(path);
  while (list.size() > kRecentImages) list.removeLast();
  settings->setValue("recentImages", list);
}

void MainWindow::Paste() {
  PasteText(QGuiApplication::clipboard()->text());
}

void MainWindow::PasteText(const QString& text) {
  const std::u32string chars = text.toStdU32String();
  const size_t taken = machine.With([&](ruzoz240::ComputerType& c) { return c.PutText(chars); });
  shared.waker.Wake();
  if (taken < chars.size()) {
    overlay()->Show(QString("The key queue is full: %1 of %2 characters pasted").arg(taken).arg(chars.size()));
  }
}

QString MainWindow::SaveScreenshot() {
  ruzoz240::Frame theFrame;
  machine.With([&](ruzoz240::ComputerType& c) { ruzoz240::CaptureFrame(c, theFrame); });
  QImage image(ruzoz240::kRasterSize, ruzoz240::kRasterSize, QImage::Format_RGB32);
  ruzoz240::RenderFrame(theFrame, reinterpret_cast<uint32_t*>(image.bits()));

  const QDir folder(screenshotFolder());
  const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
  // A second picture within the same second does not replace the first.
  QString path = folder.filePath(QString("tarvel-%1.png").arg(stamp));
  for (int n = 2; QFileInfo::exists(path); ++n) path = folder.filePath(QString("tarvel-%1-%2.png").arg(stamp).arg(n));

  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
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
