// The window, keyboard, toolbar and settings dialog against a real computer, without a display.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "appWindow.h"
#include "logger/logger.h"
#include "settings.h"
#include "support/tempDir.h"

namespace {

namespace fs = std::filesystem;

// Two screens side by side: a large one the window starts on, where every zoom fits, and a 1600x1200
// one, where 3x does not.
constexpr QRect kLargeScreen(0, 0, 3840, 2160);
constexpr QRect kSmallScreen(3840, 0, 1600, 1200);

QApplication& App() {
  static int argc = 1;
  static char name[] = "app_window_test";
  static char* argv[] = {name, nullptr};
  // The screens' file is read while the toolkit starts; one per process, as tests run side by side.
  const std::string screens =
      (fs::temp_directory_path() / ("tarvel-window-test-screens-" + std::to_string(::getpid()) + ".json")).string();
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform.isEmpty() || platform == "offscreen") {
    testsupport::WriteFile(screens, std::string(R"({"screens": [
      {"name": "large", "x": 0, "y": 0, "width": 3840, "height": 2160, "logicalDpi": 96},
      {"name": "small", "x": 3840, "y": 0, "width": 1600, "height": 1200, "logicalDpi": 96}]})"));
    qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString("offscreen:configfile=" + screens));
  }
  // Never destroyed: tearing the toolkit down among the other static objects at exit is not safe.
  static QApplication* app = new QApplication(argc, argv);
  std::error_code ignored;
  fs::remove(screens, ignored);
  return *app;
}

using testsupport::TempDir;
using testsupport::WriteFile;

struct WindowTest : ::testing::Test {
  TempDir dir;
  config::TarvelConfig conf;
  std::unique_ptr<debug::Debugger> debugger = debug::NewDebugger();
  std::unique_ptr<machine::Machine> machine;
  emulator::Shared shared;
  std::vector<uint8_t> ram1{0x11, 0x22, 0x33}, ram2{0xAA, 0xBB, 0xCC, 0xDD}, serial{':', '0', '0'};
  std::unique_ptr<QSettings> settings;
  std::unique_ptr<app::MainWindow> window;
  std::vector<QString> errors;
  std::vector<QWidget*> dialogs;
  // What the file dialogs and the drive menu answer, and what they were asked.
  QString chosenFile;
  int chosenDrive = -1;
  std::vector<QString> fileTitles;
  int driveQuestions = 0;
  // What the unsaved-disk question answers, and the questions asked (of it and of confirm).
  app::Unsaved unsavedAnswer = app::Unsaved::Cancel;
  std::vector<QString> unsavedQuestions;
  bool confirmAnswer = false;
  std::vector<QString> confirmQuestions;
  std::vector<std::pair<QString, QString>> shownTexts;  // (title, text)

  static void SetUpTestSuite() { App(); }

  void SetUp() override {
    logger::SetSink([](std::string_view) {});
    WriteFile(dir.path() / "mon.bin", std::string(8192, '\0'));
    WriteFile(dir.path() / "cpm.bin", std::string(8192, '\0'));
    conf.MonitorFile = (dir.path() / "mon.bin").string();
    conf.CPMFile = (dir.path() / "cpm.bin").string();
    conf.FDC.FloppyB = "";                               // saving B has no file to go to
    conf.FDC.FloppyC = (dir.path() / "c.img").string();  // C saves into the temporary folder
    config::checkConfig(conf);
    machine = std::make_unique<machine::Machine>(
        ruzoz240::NewComputer(machine::ReadRomImages(conf.MonitorFile, conf.CPMFile).value()), *debugger,
        machine::DriveFiles{conf.FDC.FloppyB, conf.FDC.FloppyC});
    settings = std::make_unique<QSettings>(QString::fromStdString(dir.file("tarvel.ini")), QSettings::IniFormat);
    NewWindow();
  }
  // A window over the same machine and settings, as the next run of the program would make it.
  void NewWindow() {
    window.reset();
    window = std::make_unique<app::MainWindow>(
        *machine, conf, shared, app::Programs{ram1, ram2, "program one", "program two", serial}, settings.get());
    window->showError = [this](QWidget* parent, const QString& text) {
      EXPECT_EQ(parent, window.get());
      errors.push_back(text);
    };
    window->showSettings = [this](QWidget* d) { dialogs.push_back(d); };
    window->chooseFile = [this](const QString& title, const QString&, bool, const QString&) {
      fileTitles.push_back(title);
      return chosenFile;
    };
    window->chooseDrive = [this](const QPoint&) {
      ++driveQuestions;
      return chosenDrive;
    };
    window->screenshotFolder = [this] { return QString::fromStdString(dir.file("pictures")); };
    window->askUnsaved = [this](const QString& text) {
      unsavedQuestions.push_back(text);
      return unsavedAnswer;
    };
    window->confirm = [this](const QString&, const QString& text) {
      confirmQuestions.push_back(text);
      return confirmAnswer;
    };
    window->showText = [this](const QString& title, const QString& text, bool) {
      shownTexts.emplace_back(title, text);
    };
  }
  // The menu bar's menu with this title and its item with this text, both without their '&' and what
  // follows a tab.
  static QString Plain(const QAction* a) { return a->text().section('\t', 0, 0).remove('&'); }
  QMenu* BarMenu(const QString& title) {
    for (QAction* a : window->menuBar()->actions())
      if (Plain(a) == title) return a->menu();
    ADD_FAILURE() << "no menu " << title.toStdString();
    return nullptr;
  }
  QAction* BarAction(const QString& title, const QString& text) {
    for (QAction* a : BarMenu(title)->actions())
      if (Plain(a) == text) return a;
    ADD_FAILURE() << "no item " << text.toStdString() << " in " << title.toStdString();
    return nullptr;
  }
  // The software writes the first sector of a drive, which then has unsaved changes.
  void WriteSector(int drive, uint8_t value) {
    machine->With([drive, value](ruzoz240::ComputerType& c) {
      c.IOWrite(0x25, drive == 0 ? 0x04 : 0x00);
      c.IOWrite(0x22, 1);
      c.IOWrite(0x20, 0xA0);
      for (int i = 0; i < 512; ++i) c.IOWrite(0x23, value);
    });
  }
  // The window's height beyond 600 at 1x: the menu bar's.
  int MenuHeight() const { return window->menuBar()->sizeHint().height(); }
  void TearDown() override {
    window.reset();
    logger::SetSink(nullptr);
  }
  // The context menu's action with this text (what comes before a tab), searched through the submenus.
  QAction* MenuAction(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions()) {
      if (a->text().section('\t', 0, 0) == text) return a;
      if (a->menu())
        if (QAction* inner = MenuAction(a->menu(), text)) return inner;
    }
    return nullptr;
  }
  // Triggers a context menu action, built afresh as a right click would.
  void Trigger(const QString& text) {
    std::unique_ptr<QMenu> menu(window->NewContextMenu(window.get()));
    QAction* a = MenuAction(menu.get(), text);
    ASSERT_NE(a, nullptr) << text.toStdString();
    ASSERT_TRUE(a->isEnabled()) << text.toStdString();
    a->trigger();
  }
  QStringList MenuTexts(QMenu* menu) {
    QStringList out;
    for (QAction* a : menu->actions()) out << (a->isSeparator() ? "-" : a->text());
    return out;
  }
  QString Message() { return window->overlay()->isVisibleTo(window->display()) ? window->overlay()->text() : ""; }

  ruzoz240::ComputerType& C() { return machine->UnlockedComputer(); }
  // The key latch and whether request 1 was pending, taken as a program takes them; the next key, if
  // one waits, comes in with the timer clock after.
  std::pair<uint8_t, bool> TakeKey() {
    const bool irq1 = (C().Pic().IRR() & 0x02) != 0;
    const uint8_t code = C().IORead(0x40);
    C().IOWrite(0x40, 0);
    C().TimerClk();
    return {code, irq1};
  }
  QAbstractButton* Button(const QString& tip) {
    for (auto* b : window->toolbar()->findChildren<QToolButton*>())
      if (b->toolTip() == tip) return b;
    ADD_FAILURE() << "no button " << tip.toStdString();
    return nullptr;
  }
  QAction* Action(const QString& tip) {
    for (auto* bar : window->toolbar()->findChildren<QToolBar*>())
      for (auto* a : bar->actions())
        if (a->toolTip() == tip) return a;
    ADD_FAILURE() << "no action " << tip.toStdString();
    return nullptr;
  }
};

TEST_F(WindowTest, TitleSizesAndLabel) {
  window->show();
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Океан 240.2"));
  // Our own icon, both renderings of it.
  EXPECT_EQ(window->windowIcon().availableSizes(), (QList<QSize>{{48, 48}, {128, 128}}));
  EXPECT_EQ(window->windowIcon().pixmap(128).toImage().pixelColor(64, 64).alpha(), 255);
  EXPECT_EQ(window->size(), QSize(600, 600 + MenuHeight()));
  EXPECT_EQ(window->display()->size(), QSize(512, 512));
  EXPECT_EQ(window->label()->text(), "Screen size: 512x256");

  // Growing the window keeps the raster at 512x512, centred.
  window->resize(900, 800);
  QApplication::processEvents();
  const QWidget* display = window->display();
  EXPECT_EQ(display->size(), QSize(512, 512));
  const QRect area = display->parentWidget()->rect();
  EXPECT_NEAR(display->geometry().center().x(), area.center().x(), 1);
  EXPECT_NEAR(display->geometry().center().y(), area.center().y(), 1);
}

TEST_F(WindowTest, FramesPaintTheMachineScreenAndMeasuringUpdatesTheLabel) {
  // One lit machine pixel on line 0 (wherever the scroll registers put it) shows in raster rows 0 and 1
  // of its column only.
  C().Mem().Block(3).memory.fill(0);
  const uint32_t background = C().GetPixel(0, 0);
  C().Mem().Block(3).memory[0] = 0x01;
  int lit = -1;
  for (int x = 0; x < 512 && lit < 0; ++x)
    if (C().GetPixel(static_cast<uint16_t>(x), 0) != background) lit = x;
  ASSERT_GE(lit, 0);
  window->ScreenFrame(false);
  const QImage& img = window->display()->Image();
  EXPECT_EQ(img.pixel(lit, 0), C().GetPixel(static_cast<uint16_t>(lit), 0));
  EXPECT_EQ(img.pixel(lit, 1), img.pixel(lit, 0));
  EXPECT_NE(img.pixel(lit, 0), background);
  EXPECT_EQ(img.pixel(lit, 2), background);
  EXPECT_EQ(img.pixel((lit + 1) % 512, 0), background);

  // A change of the video registers alone repaints too (the frame is redrawn only when something changed).
  const QRgb before = img.pixel(lit, 0);
  C().IOWrite(0xE1, 0x01);  // monochrome, palette 1
  window->ScreenFrame(false);
  EXPECT_EQ(img.pixel(lit, 0), C().GetPixel(static_cast<uint16_t>(lit), 0));
  EXPECT_NE(img.pixel(lit, 0), before);
  C().IOWrite(0xE1, 0x00);

  // Only a measuring frame rewrites the label.
  EXPECT_EQ(window->label()->text(), "Screen size: 512x256");
  window->ScreenFrame(true);
  const QRegularExpression form(
      R"(^Screen size: 512x256 \| Fcpu: \d+\.\d\dMHz \| Ftmr: \d+\.\d\dMHz \| Debugger: Off$)");
  EXPECT_TRUE(form.match(window->label()->text()).hasMatch()) << window->label()->text().toStdString();

  // Requests from another thread reach the GUI thread as one frame while one waits, measuring if any
  // of them asked to.
  window->label()->setText("before");
  std::thread([&] {
    window->RequestFrame(false);
    window->RequestFrame(true);
    window->RequestFrame(false);
  }).join();
  EXPECT_EQ(window->label()->text(), "before");
  QApplication::processEvents();
  EXPECT_TRUE(form.match(window->label()->text()).hasMatch()) << window->label()->text().toStdString();
}

// The screen loop wakes the window for the frames in which the picture changed, and for every 50th.
TEST_F(WindowTest, ScreenWatchDrawsChangedFramesAndMeasuresEveryFiftieth) {
  app::ScreenWatch watch;
  std::vector<uint64_t> drawn, measured;
  auto frame = [&] {
    const auto job = watch.Next(C());
    if (job.draw) drawn.push_back(watch.Frames());
    if (job.measure) measured.push_back(watch.Frames());
  };
  frame();  // the first frame always draws
  frame();
  C().Mem().Block(3).memory[5000] ^= 0x10;  // a pixel
  frame();
  frame();
  C().IOWrite(0xE1, 0x02);  // a register alone
  frame();
  C().Mem().Block(2).memory[0] ^= 0xFF;  // memory that is not the screen
  frame();
  for (int i = 0; i < 144; ++i) frame();
  EXPECT_EQ(drawn, (std::vector<uint64_t>{1, 3, 5}));
  EXPECT_EQ(measured, (std::vector<uint64_t>{50, 100, 150}));
}

TEST_F(WindowTest, KeysReachTheLatch) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    QString text;  // what the toolkit types for it
    int code;      // -1: nothing delivered
  };
  const Case cases[] = {
      {Qt::Key_Return, Qt::NoModifier, "\r", 0x0D},   {Qt::Key_Enter, Qt::KeypadModifier, "\r", 0x0A},
      {Qt::Key_Escape, Qt::NoModifier, "\x1b", 0x1B}, {Qt::Key_Tab, Qt::NoModifier, "\t", 0x09},
      {Qt::Key_Backtab, Qt::ShiftModifier, "", 0x09}, {Qt::Key_Backspace, Qt::NoModifier, "\b", 0x08},
      {Qt::Key_Delete, Qt::NoModifier, "", 0x08},     {Qt::Key_Right, Qt::NoModifier, "", 0x18},
      {Qt::Key_Left, Qt::NoModifier, "", 0x08},       {Qt::Key_Down, Qt::NoModifier, "", 0x0A},
      {Qt::Key_Up, Qt::NoModifier, "", 0x19},         {Qt::Key_Home, Qt::NoModifier, "", 0x0C},
      {Qt::Key_End, Qt::NoModifier, "", 0x1A},        {Qt::Key_PageUp, Qt::NoModifier, "", -1},
      {Qt::Key_PageDown, Qt::NoModifier, "", -1},     {Qt::Key_F1, Qt::NoModifier, "", -1},
      {Qt::Key_Insert, Qt::NoModifier, "", -1},       {Qt::Key_Shift, Qt::ShiftModifier, "", -1},
      {Qt::Key_A, Qt::NoModifier, "a", 0x61},         {Qt::Key_A, Qt::ShiftModifier, "A", 0x41},
      {Qt::Key_1, Qt::NoModifier, "1", 0x31},         {Qt::Key_Space, Qt::NoModifier, " ", 0x20},
      {Qt::Key_unknown, Qt::NoModifier, "Ж", 0xF6},
  };
  for (const auto& c : cases) {
    QKeyEvent press(QEvent::KeyPress, c.key, c.mods, c.text);
    QApplication::sendEvent(window.get(), &press);
    const auto [code, irq1] = TakeKey();
    if (c.code < 0) {
      EXPECT_EQ(code, 0) << c.key;
      EXPECT_FALSE(irq1) << c.key;
    } else {
      EXPECT_EQ(code, c.code) << c.key << " " << c.text.toStdString();
      EXPECT_TRUE(irq1) << c.key;
    }
  }
}

TEST_F(WindowTest, CtrlLettersGoThroughTheShortcuts) {
  window->show();
  QApplication::setActiveWindow(window.get());
  window->setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  for (auto [key, code] : {std::pair{Qt::Key_A, 0x01}, {Qt::Key_C, 0x03}, {Qt::Key_Z, 0x1A}}) {
    C().IOWrite(0x41, 0xFF);
    QTest::keyClick(window.get(), key, Qt::ControlModifier);
    const auto [latched, irq1] = TakeKey();
    EXPECT_EQ(latched, code);
    EXPECT_TRUE(irq1);
    EXPECT_EQ(C().IOPort(0x41), 0x3F);
  }
  EXPECT_EQ(window->findChildren<QShortcut*>().size(), 26);
}

// What each item of the toolbar row is, left to right, with the icon toolbars' actions spelled out.
std::vector<std::string> Items(QWidget* toolbar, bool& iconsPresent) {
  std::vector<std::string> out;
  iconsPresent = true;
  QLayout* row = toolbar->layout();
  for (int i = 0; i < row->count(); ++i) {
    QLayoutItem* item = row->itemAt(i);
    QWidget* w = item->widget();
    if (!w) {
      out.push_back(item->spacerItem() ? "spacer" : "?");
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      out.push_back("label " + label->text().toStdString());
    } else if (auto* bar = qobject_cast<QToolBar*>(w)) {
      for (QAction* a : bar->actions()) {
        out.push_back("action");
        iconsPresent = iconsPresent && !a->icon().isNull();
      }
    } else if (auto* b = qobject_cast<QToolButton*>(w)) {
      out.push_back("button " + b->text().toStdString());
      iconsPresent = iconsPresent && !b->icon().isNull();
    } else if (auto* f = qobject_cast<QFrame*>(w); f && f->frameShape() == QFrame::VLine) {
      out.push_back("separator");
    } else {
      out.push_back("?");
    }
  }
  return out;
}

TEST_F(WindowTest, ToolbarItemsInOrderWithIcons) {
  bool icons = false;
  const std::vector<std::string> want{"label B:",  "action",        "action",    "label C:",    "action",
                                      "action",    "separator",     "button 1",  "separator",   "button 2",
                                      "separator", "button Ctrl+C", "separator", "button ",     "button ",
                                      "separator", "button ",       "spacer",    "button Reset"};
  EXPECT_EQ(Items(window->toolbar(), icons), want);
  EXPECT_TRUE(icons);
}

TEST_F(WindowTest, ToolbarActionsChangeTheMachineAndTheFlags) {
  Button("Load program one at 0100h")->click();
  for (size_t i = 0; i < ram1.size(); ++i) EXPECT_EQ(C().MemRead(static_cast<uint16_t>(0x100 + i)), ram1[i]);
  Button("Load program two at 0100h")->click();
  for (size_t i = 0; i < ram2.size(); ++i) EXPECT_EQ(C().MemRead(static_cast<uint16_t>(0x100 + i)), ram2[i]);

  C().IOWrite(0x41, 0xFF);
  Button("Send Ctrl+C")->click();
  EXPECT_EQ(TakeKey(), std::make_pair(uint8_t{0x03}, true));
  EXPECT_EQ(C().IOPort(0x41), 0x3F);

  // The speed buttons show which speed is on.
  QAbstractButton* normal = Button("Normal speed (2.5 MHz)");
  QAbstractButton* full = Button("Full speed");
  EXPECT_TRUE(normal->isChecked());
  EXPECT_FALSE(full->isChecked());
  full->click();
  EXPECT_TRUE(shared.fullSpeed);
  EXPECT_EQ(C().CPUFrequency(), 50'000'000u);
  EXPECT_TRUE(full->isChecked());
  EXPECT_FALSE(normal->isChecked());
  full->click();  // pressing the speed that is on keeps it on
  EXPECT_TRUE(full->isChecked());
  normal->click();
  EXPECT_FALSE(shared.fullSpeed);
  EXPECT_EQ(C().CPUFrequency(), 2'500'000u);
  EXPECT_TRUE(normal->isChecked());
  EXPECT_FALSE(full->isChecked());

  Button("Reset the processor")->click();
  EXPECT_TRUE(shared.needReset);

  Button("Settings")->click();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_NE(dynamic_cast<app::SettingsDialog*>(dialogs[0]), nullptr);
  EXPECT_TRUE(errors.empty());
}

TEST_F(WindowTest, FloppyActionsShowTheirErrorsOverTheWindow) {
  // Drive C has a file name: saving writes the image and says so briefly; loading it back works too.
  Action("Save drive C: to its image file")->trigger();
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(fs::file_size(dir.path() / "c.img"), 737'280u);
  EXPECT_EQ(Message(), "Saved C: to c.img");
  Action("Load drive C: from its image file")->trigger();
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(Message(), "Loaded C: from c.img");

  // Drive B has none: both actions fail, each with its message in the error dialog.
  Action("Save drive B: to its image file")->trigger();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_FALSE(errors[0].isEmpty());
  Action("Load drive B: from its image file")->trigger();
  EXPECT_EQ(errors.size(), 2u);
}

TEST_F(WindowTest, ContextMenuListsTheDrivesAndItsActions) {
  std::unique_ptr<QMenu> menu(window->NewContextMenu(window.get()));
  const QStringList want{"B: (no file)",
                         QString::fromStdString("C: " + dir.file("c.img")),
                         "-",
                         "Insert disk into B:…",
                         "Insert disk into C:…",
                         "Save B: as…",
                         "Save C: as…",
                         "New blank disk…",
                         "Recent images",
                         "-",
                         "Paste text\tShift+Ins",
                         "-",
                         "Zoom",
                         "Full screen\tF11",
                         "Save screenshot\tF12",
                         "-",
                         "Pause\tPause",
                         "Power off and on"};
  EXPECT_EQ(MenuTexts(menu.get()), want);
  EXPECT_FALSE(MenuAction(menu.get(), "Recent images")->isEnabled());  // nothing used yet
  EXPECT_EQ(MenuTexts(MenuAction(menu.get(), "Zoom")->menu()), (QStringList{"1×", "2×", "3×"}));
  EXPECT_TRUE(MenuAction(menu.get(), "1×")->isChecked());

  // A write by the software marks the drive until it is saved.
  WriteSector(1, 0x42);  // drive C
  menu.reset(window->NewContextMenu(window.get()));
  EXPECT_EQ(menu->actions()[1]->text(), QString::fromStdString("C: " + dir.file("c.img") + " (modified)"));
  window->SaveFloppy(1);
  menu.reset(window->NewContextMenu(window.get()));
  EXPECT_EQ(menu->actions()[1]->text(), QString::fromStdString("C: " + dir.file("c.img")));
}

TEST_F(WindowTest, DiskActionsInsertSaveAsAndMakeBlankDisks) {
  std::vector<uint8_t> image(737'280, 0x11);
  image[0] = 0x99;
  WriteFile(dir.path() / "game.img", image);

  // Insert: the dialog's file goes into the drive and becomes its file.
  chosenFile = QString::fromStdString(dir.file("game.img"));
  Trigger("Insert disk into B:…");
  EXPECT_EQ(fileTitles.back(), "Insert disk into B:");
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(Message(), "Inserted game.img into B:");
  EXPECT_EQ(machine->Drive(0).file, dir.file("game.img"));
  EXPECT_EQ(C().Fdc().Sectors(0)[0][0], 0x99);
  // The toolbar's save of B now writes there.
  C().Fdc().SetSectors(0, [&] {
    auto disk = C().Fdc().Sectors(0);
    disk[0][0] = 0x55;
    return disk;
  }());
  Action("Save drive B: to its image file")->trigger();
  EXPECT_EQ(testsupport::ReadFile(dir.path() / "game.img")[0], 0x55);

  // Save as: another file, which then is B's.
  chosenFile = QString::fromStdString(dir.file("copy.img"));
  Trigger("Save B: as…");
  EXPECT_EQ(fileTitles.back(), "Save B: as");
  EXPECT_EQ(Message(), "Saved B: to copy.img");
  EXPECT_EQ(testsupport::ReadFile(dir.path() / "copy.img"), testsupport::ReadFile(dir.path() / "game.img"));
  EXPECT_EQ(machine->Drive(0).file, dir.file("copy.img"));

  // New blank disk: a file and then a drive are asked for.
  chosenFile = QString::fromStdString(dir.file("blank.img"));
  chosenDrive = 1;
  Trigger("New blank disk…");
  EXPECT_EQ(driveQuestions, 1);
  EXPECT_EQ(testsupport::ReadFile(dir.path() / "blank.img"), std::vector<uint8_t>(737'280, 0xE5));
  EXPECT_EQ(machine->Drive(1).file, dir.file("blank.img"));
  EXPECT_EQ(Message(), "New blank disk blank.img in C:");

  // Cancelled dialogs and a dismissed drive menu change nothing.
  chosenFile.clear();
  Trigger("Insert disk into C:…");
  Trigger("Save C: as…");
  chosenFile = QString::fromStdString(dir.file("other.img"));
  chosenDrive = -1;
  Trigger("New blank disk…");
  EXPECT_FALSE(fs::exists(dir.path() / "other.img"));
  EXPECT_EQ(machine->Drive(1).file, dir.file("blank.img"));
  EXPECT_TRUE(errors.empty());

  // A failure shows its error; nothing else changes.
  chosenFile = QString::fromStdString(dir.file("missing.img"));
  Trigger("Insert disk into C:…");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].contains("missing.img")) << errors[0].toStdString();
  EXPECT_EQ(machine->Drive(1).file, dir.file("blank.img"));

  // The images used, most recent first, each once; one of them goes back in through the drive menu.
  const QStringList recent{QString::fromStdString(dir.file("blank.img")), QString::fromStdString(dir.file("copy.img")),
                           QString::fromStdString(dir.file("game.img"))};
  EXPECT_EQ(window->RecentImages(), recent);
  chosenDrive = 1;
  Trigger(QString::fromStdString(dir.file("game.img")));
  EXPECT_EQ(machine->Drive(1).file, dir.file("game.img"));
  EXPECT_EQ(window->RecentImages().first(), QString::fromStdString(dir.file("game.img")));
}

TEST_F(WindowTest, RecentImagesKeepTheLastEightAcrossRuns) {
  for (int i = 0; i < 10; ++i) {
    const std::string file = dir.file("d" + std::to_string(i) + ".img");
    WriteFile(file, std::string(737'280, '\0'));
    window->InsertDisk(i % 2, QString::fromStdString(file));
  }
  NewWindow();
  const QStringList recent = window->RecentImages();
  ASSERT_EQ(recent.size(), 8);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(recent[i], QString::fromStdString(dir.file("d" + std::to_string(9 - i) + ".img")));
}

TEST_F(WindowTest, DroppedFileGoesIntoTheDriveChosen) {
  std::vector<uint8_t> image(737'280, 0x33);
  WriteFile(dir.path() / "dropped.img", image);
  auto drop = [&](QMimeData& mime) {
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    const bool accepted = enter.isAccepted();
    if (accepted) {
      QDropEvent dropped(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(window.get(), &dropped);
      QApplication::processEvents();  // the drive menu comes after the drop has finished
    }
    return accepted;
  };
  QMimeData text;
  text.setText("not a file");
  EXPECT_FALSE(drop(text));
  QMimeData remote;
  remote.setUrls({QUrl("https://example.org/x.img")});
  EXPECT_FALSE(drop(remote));
  EXPECT_EQ(driveQuestions, 0);

  QMimeData file;
  file.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir.file("dropped.img")))});
  chosenDrive = -1;  // dismissed: nothing happens
  EXPECT_TRUE(drop(file));
  EXPECT_EQ(driveQuestions, 1);
  EXPECT_EQ(machine->Drive(1).file, dir.file("c.img"));
  chosenDrive = 1;
  EXPECT_TRUE(drop(file));
  EXPECT_EQ(machine->Drive(1).file, dir.file("dropped.img"));
  EXPECT_EQ(C().Fdc().Sectors(1)[100][0], 0x33);
  EXPECT_EQ(Message(), "Inserted dropped.img into C:");
  EXPECT_TRUE(errors.empty());
}

TEST_F(WindowTest, ZoomGrowsTheWindowAndRepeatsEachPixel) {
  window->show();
  // A pattern in the machine's screen, so that neighbouring pixels differ.
  for (size_t i = 0; i < 16384; ++i) C().Mem().Block(3).memory[i] = static_cast<uint8_t>(i * 37 + (i >> 8));
  window->ScreenFrame(false);
  const QImage raster = window->display()->Image().copy();
  for (int z : {2, 3, 1}) {
    SCOPED_TRACE(z);
    Trigger(QString("%1×").arg(z));
    QApplication::processEvents();
    EXPECT_EQ(window->Zoom(), z);
    EXPECT_EQ(window->display()->size(), QSize(512 * z, 512 * z));
    EXPECT_EQ(window->size(), QSize(600 + 512 * (z - 1), 600 + MenuHeight() + 512 * (z - 1)));
    const QImage shown = window->display()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(512 * z, 512 * z));
    for (int y = 0; y < shown.height(); y += 7)
      for (int x = 0; x < shown.width(); x += 5)
        ASSERT_EQ(shown.pixel(x, y), raster.pixel(x / z, y / z)) << x << "," << y;
  }
  // The choice is remembered for the next run.
  window->SetZoom(2);
  NewWindow();
  EXPECT_EQ(window->Zoom(), 2);
  EXPECT_EQ(window->display()->size(), QSize(1024, 1024));
}

TEST_F(WindowTest, FullScreenFitsTheLargestZoomCentredOnBlack) {
  struct Case {
    QSize area;
    int zoom;
  };
  for (const Case& c : {Case{{512, 512}, 1}, Case{{800, 600}, 1}, Case{{1920, 1080}, 2}, Case{{1080, 1920}, 2},
                        Case{{2560, 1600}, 3}, Case{{3840, 2160}, 4}, Case{{300, 200}, 1}}) {
    EXPECT_EQ(app::FitZoom(c.area), c.zoom) << c.area.width() << "x" << c.area.height();
  }

  window->SetZoom(2);
  window->show();
  QTest::keyClick(window.get(), Qt::Key_F11);
  QApplication::processEvents();
  ASSERT_TRUE(window->isFullScreen());
  EXPECT_FALSE(window->toolbar()->isVisible());
  EXPECT_FALSE(window->label()->isVisible());
  const int z = app::FitZoom(window->screen()->geometry().size());
  EXPECT_EQ(window->display()->size(), QSize(512 * z, 512 * z));
  EXPECT_NEAR(window->display()->geometry().center().x(), window->rect().center().x(), 1);
  EXPECT_NEAR(window->display()->geometry().center().y(), window->rect().center().y(), 1);
  const QImage whole = window->grab().toImage();
  EXPECT_EQ(QColor(whole.pixel(0, 0)), QColor(Qt::black));
  EXPECT_EQ(C().IOPort(0x40), 0);  // F11 is the window's, not the machine's

  // Remembered; F11 again gives the window back at its own zoom.
  NewWindow();
  EXPECT_TRUE(window->windowState() & Qt::WindowFullScreen);
  window->ShowAsRemembered();
  QApplication::processEvents();
  EXPECT_TRUE(window->isFullScreen());
  Trigger("Full screen");
  QApplication::processEvents();
  EXPECT_FALSE(window->isFullScreen());
  EXPECT_TRUE(window->toolbar()->isVisible());
  EXPECT_EQ(window->display()->size(), QSize(1024, 1024));
  NewWindow();
  EXPECT_FALSE(window->windowState() & Qt::WindowFullScreen);
}

TEST_F(WindowTest, ScreenshotIsTheRenderedFrameInThePicturesFolder) {
  fs::create_directories(dir.path() / "pictures");
  for (size_t i = 0; i < 16384; ++i) C().Mem().Block(3).memory[i] = static_cast<uint8_t>(i * 13);
  C().IOWrite(0xE1, 0x4A);  // colour, palette 2, background 1
  ruzoz240::Frame frame;
  ruzoz240::CaptureFrame(C(), frame);
  std::vector<uint32_t> want(512 * 512);
  ruzoz240::RenderFrame(frame, want.data());

  window->show();
  window->SetZoom(3);  // the picture is the machine's screen at 1x whatever the zoom
  QTest::keyClick(window.get(), Qt::Key_F12);
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir.path() / "pictures")) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  const std::string name = files[0].filename().string();
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(tarvel-\d{8}-\d{6}\.png)"))) << name;
  EXPECT_EQ(Message(), QString::fromStdString("Screenshot saved to " + files[0].string()));
  const QImage png = QImage(QString::fromStdString(files[0].string())).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(png.size(), QSize(512, 512));
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) ASSERT_EQ(png.pixel(x, y) | 0xFF000000u, want[y * 512 + x]) << x << "," << y;

  // A held F12 takes one picture, not one for each repeat.
  QKeyEvent held(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier, "", /*autorep=*/true);
  QApplication::sendEvent(window.get(), &held);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "pictures"), fs::directory_iterator()), 1);

  // A second one within the same second does not replace the first.
  Trigger("Save screenshot");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "pictures"), fs::directory_iterator()), 2);

  // No such folder: the error is shown and nothing is written.
  window->screenshotFolder = [this] { return QString::fromStdString(dir.file("none")); };
  EXPECT_TRUE(window->SaveScreenshot().isEmpty());
  EXPECT_EQ(errors.size(), 1u);
}

// A key reader in the machine: polls port 80h and stores each code it reads from port 40h from 8000h on.
struct KeyReader {
  explicit KeyReader(machine::Machine& m) : machine(m) {
    machine.With([](ruzoz240::ComputerType& c) {
      c.IOWrite(0xC3, 0x80);
      c.IOWrite(0xC1, 0x10);
      const uint8_t program[] = {0x21, 0x00, 0x80, 0xDB, 0x80, 0xE6, 0x02, 0x28,
                                 0xFA, 0xDB, 0x40, 0x77, 0x23, 0x18, 0xF4};
      for (size_t i = 0; i < sizeof program; ++i) c.MemWrite(static_cast<uint16_t>(i), program[i]);
    });
  }
  void Run(uint64_t tstates) {
    machine.With([&](ruzoz240::ComputerType& c) {
      const uint64_t end = c.Cycles() + tstates;
      while (c.Cycles() < end) {
        c.Do();
        c.TimerClk();
      }
    });
  }
  std::string Stored() {
    return machine.With([](ruzoz240::ComputerType& c) {
      const int hl = c.GetCPUState().H << 8 | c.GetCPUState().L;
      std::string out;
      for (int a = 0x8000; a < hl; ++a) out += static_cast<char>(c.MemRead(static_cast<uint16_t>(a)));
      return out;
    });
  }
  machine::Machine& machine;
};

TEST_F(WindowTest, TypingAndPastingFasterThanTheProgramReadsLosesNothing) {
  KeyReader reader(*machine);
  reader.Run(100);
  // 62 keys typed in one go, before the program has read any.
  std::string typed = "The quick brown fox jumps over the lazy dog 0123456789 !?*-+=#";
  for (char ch : typed) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(ch)));
    QApplication::sendEvent(window.get(), &press);
  }
  reader.Run(200'000);
  EXPECT_EQ(reader.Stored(), typed);

  // Presses flagged as auto-repeats are keys too, even with others still waiting (X gives that flag to
  // a quickly typed double letter).
  for (int i = 0; i < 5; ++i) {
    QKeyEvent held(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x", /*autorep=*/i > 0);
    QApplication::sendEvent(window.get(), &held);
  }
  reader.Run(200'000);
  EXPECT_EQ(reader.Stored(), typed + "xxxxx");
  typed += "xxxxx";

  // Shift+Insert types the clipboard; so does the menu's "Paste text".
  QGuiApplication::clipboard()->setText("ab\r\ncd\tЖ");
  QTest::keyClick(window.get(), Qt::Key_Insert, Qt::ShiftModifier);
  Trigger("Paste text");
  reader.Run(200'000);
  EXPECT_EQ(reader.Stored(), typed + "ab\rcd\t\xF6" + "ab\rcd\t\xF6");

  // More than the queue holds: what fits is typed, and the message says how much.
  window->PasteText(QString(5000, 'x'));
  EXPECT_EQ(Message(), "The key queue is full: 4097 of 5000 characters pasted");
}

TEST_F(WindowTest, PauseAndPowerOffAndOn) {
  window->show();
  Trigger("Pause");
  EXPECT_TRUE(shared.paused);
  EXPECT_EQ(Message(), "Paused");
  {
    std::unique_ptr<QMenu> menu(window->NewContextMenu(window.get()));
    QAction* resume = MenuAction(menu.get(), "Resume");
    ASSERT_NE(resume, nullptr);
    EXPECT_TRUE(resume->isChecked());
  }
  QTest::keyClick(window.get(), Qt::Key_Pause);
  EXPECT_FALSE(shared.paused);
  EXPECT_EQ(Message(), "");
  QTest::keyClick(window.get(), Qt::Key_Pause);
  EXPECT_TRUE(shared.paused);
  EXPECT_EQ(C().IOPort(0x40), 0);  // the Pause key is the window's
  // Held down, the key's repeats change nothing; nor do those of F11.
  for (Qt::Key key : {Qt::Key_Pause, Qt::Key_F11}) {
    QKeyEvent held(QEvent::KeyPress, key, Qt::NoModifier, "", /*autorep=*/true);
    QApplication::sendEvent(window.get(), &held);
  }
  EXPECT_TRUE(shared.paused);
  EXPECT_FALSE(window->isFullScreen());

  // Power off and on: RAM as at start-up, the serial line holding its text again, the disks kept.
  C().IOWrite(0xC3, 0x80);
  C().IOWrite(0xC1, 0x10);
  C().MemWrite(0x8000, 0x12);
  auto disk = C().Fdc().Sectors(1);
  disk[3][3] = 0x77;
  C().Fdc().SetSectors(1, disk);
  C().Usart().Command(0x4E);
  C().Usart().Command(0x40);  // an internal reset empties the receiver
  Trigger("Power off and on");
  EXPECT_EQ(C().Mem().Config(), 0x20);
  EXPECT_EQ(C().Mem().Block(2).memory[0], 0x3F);
  EXPECT_EQ(C().Usart().RxPending(), serial.size());
  EXPECT_EQ(C().Fdc().Sectors(1)[3][3], 0x77);
  EXPECT_TRUE(shared.paused);  // power does not end a pause
}

TEST_F(WindowTest, MenuBarHoldsEveryItemWithItsShortcut) {
  struct Menu {
    QString title;
    QStringList items;  // "text|shortcut", "-" a separator
  };
  const Menu menus[] = {
      {"File",
       {"Insert disk into B:…|", "Insert disk into C:…|", "-", "Save B:|", "Save C:|", "Save B: as…|", "Save C: as…|",
        "New blank disk…|", "Recent images|", "-", "Save screenshot|F12", "-", "Quit|Ctrl+Shift+Q"}},
      {"Machine",
       {"Pause|Pause", "-", "Normal speed|", "Full speed|", "-", "Reset|", "Power off and on|", "-",
        "Paste text|Shift+Ins", "Send file to serial line…|"}},
      {"View", {"Zoom 1×|Ctrl+1", "Zoom 2×|Ctrl+2", "Zoom 3×|Ctrl+3", "-", "Full screen|F11"}},
      {"Help", {"Keyboard and terminal|", "About Tarvel|"}},
  };
  QStringList titles;
  for (QAction* a : window->menuBar()->actions()) titles << a->text();
  EXPECT_EQ(titles, (QStringList{"&File", "&Machine", "&View", "&Help"}));  // Alt+F opens File, and so on
  for (const Menu& m : menus) {
    QStringList got;
    for (QAction* a : BarMenu(m.title)->actions()) {
      // A shortcut is a real one, or (for the keys the window takes itself) shown after a tab.
      const QString shown = a->shortcut().isEmpty() ? a->text().section('\t', 1) : a->shortcut().toString();
      got << (a->isSeparator() ? QString("-") : Plain(a) + "|" + shown);
    }
    EXPECT_EQ(got, m.items) << m.title.toStdString();
  }

  // The items that open no dialog do what their toolbar button or picture-menu entry does.
  window->show();
  QApplication::setActiveWindow(window.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  BarAction("File", "Save C:")->trigger();
  EXPECT_EQ(fs::file_size(dir.path() / "c.img"), 737'280u);
  EXPECT_EQ(Message(), "Saved C: to c.img");
  BarAction("Machine", "Full speed")->trigger();
  EXPECT_TRUE(shared.fullSpeed);
  EXPECT_EQ(C().CPUFrequency(), 50'000'000u);
  EXPECT_TRUE(Button("Full speed")->isChecked());
  Button("Normal speed (2.5 MHz)")->click();  // and the toolbar's button checks the menu's item
  EXPECT_TRUE(BarAction("Machine", "Normal speed")->isChecked());
  EXPECT_EQ(C().CPUFrequency(), 2'500'000u);
  BarAction("Machine", "Reset")->trigger();
  EXPECT_TRUE(shared.needReset);
  BarAction("Machine", "Pause")->trigger();
  EXPECT_TRUE(shared.paused);
  EXPECT_EQ(Message(), "Paused");
  QTest::keyClick(window.get(), Qt::Key_Pause);
  EXPECT_FALSE(BarAction("Machine", "Pause")->isChecked());
  C().MemWrite(0x8000, 0x12);
  BarAction("Machine", "Power off and on")->trigger();
  EXPECT_EQ(C().Mem().Config(), 0x20);
  BarAction("View", "Zoom 2×")->trigger();
  EXPECT_EQ(window->Zoom(), 2);
  QTest::keyClick(window.get(), Qt::Key_3, Qt::ControlModifier);
  EXPECT_EQ(window->Zoom(), 3);
  EXPECT_EQ(C().IOPort(0x40), 0);  // Ctrl+3 is the window's
  QTest::keyClick(window.get(), Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(window->Zoom(), 1);
  BarAction("View", "Full screen")->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(window->isFullScreen());
  EXPECT_FALSE(window->menuBar()->isVisible());  // only the picture
  BarAction("View", "Full screen")->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(window->isFullScreen());
  EXPECT_TRUE(window->menuBar()->isVisible());
  QGuiApplication::clipboard()->setText("dir\n");
  BarAction("Machine", "Paste text")->trigger();
  EXPECT_EQ(TakeKey(), std::make_pair(uint8_t{'d'}, true));
  BarAction("Help", "Keyboard and terminal")->trigger();
  BarAction("Help", "About Tarvel")->trigger();
  ASSERT_EQ(shownTexts.size(), 2u);
  EXPECT_EQ(shownTexts[0].first, "Keyboard and terminal");
  EXPECT_EQ(shownTexts[1].first, "About Tarvel");

  // Recent images has the disk saved above; Quit closes the window as its close button does.
  BarMenu("File")->aboutToShow();
  EXPECT_TRUE(BarAction("File", "Recent images")->isEnabled());
  EXPECT_EQ(MenuTexts(BarAction("File", "Recent images")->menu()),
            QStringList{QString::fromStdString(dir.file("c.img"))});
  chosenDrive = 0;  // the item asks for the drive once its menu has closed
  BarAction("File", "Recent images")->menu()->actions()[0]->trigger();
  EXPECT_EQ(driveQuestions, 0);
  QApplication::processEvents();
  EXPECT_EQ(driveQuestions, 1);
  EXPECT_EQ(machine->Drive(0).file, dir.file("c.img"));
  QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(unsavedQuestions.empty());
  EXPECT_TRUE(errors.empty());
}

TEST_F(WindowTest, AltLetterOpensItsMenu) {
  window->show();
  QApplication::setActiveWindow(window.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  for (const auto& [key, title] : {std::pair{Qt::Key_F, "File"}, std::pair{Qt::Key_M, "Machine"},
                                   std::pair{Qt::Key_V, "View"}, std::pair{Qt::Key_H, "Help"}}) {
    QTest::keyClick(window.get(), key, Qt::AltModifier);
    QApplication::processEvents();
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << title;
    EXPECT_EQ(popup, BarMenu(title)) << title;
    popup->close();
    QApplication::processEvents();
  }
  EXPECT_EQ(C().IOPort(0x40), 0);  // none of them reached the machine
}

// Closing, Quit, Power off and on, inserting and a new blank disk, each over a drive with unsaved
// changes, for each answer.
TEST_F(WindowTest, UnsavedDisksAreAskedAboutAndEachAnswerDoesWhatItSays) {
  WriteFile(dir.path() / "other.img", std::vector<uint8_t>(737'280, 0x44));
  struct Action {
    const char* name;
    std::function<void()> run;
    std::function<bool()> happened;
  };
  const std::vector<Action> actions = {
      {"close", [&] { window->close(); }, [&] { return !window->isVisible(); }},
      {"power", [&] { Trigger("Power off and on"); }, [&] { return C().Mem().Config() == 0x20; }},
      {"insert", [&] { window->InsertDisk(1, QString::fromStdString(dir.file("other.img"))); },
       [&] { return machine->Drive(1).file == dir.file("other.img"); }},
      {"new blank", [&] { window->NewBlankDisk(1, QString::fromStdString(dir.file("blank.img"))); },
       [&] { return machine->Drive(1).file == dir.file("blank.img"); }},
  };
  struct Answer {
    app::Unsaved answer;
    bool saveFails;
    bool happens;
    bool saved;  // c.img holds what the software wrote
  };
  const Answer answers[] = {
      {app::Unsaved::Cancel, false, false, false},
      {app::Unsaved::Discard, false, true, false},
      {app::Unsaved::Save, false, true, true},
      {app::Unsaved::Save, true, false, false},  // the error is shown and nothing goes on
  };
  for (const Action& action : actions) {
    for (const Answer& a : answers) {
      SCOPED_TRACE(std::string(action.name) + " answer " + std::to_string(static_cast<int>(a.answer)) +
                   (a.saveFails ? " failing" : ""));
      NewWindow();
      window->show();
      fs::remove_all(dir.path() / "c.img");
      WriteFile(dir.path() / "c.img", std::vector<uint8_t>(737'280, 0x11));
      ASSERT_FALSE(machine->InsertFloppy(1, dir.file("c.img")));
      fs::remove(dir.path() / "blank.img");
      C().IOWrite(0xC3, 0x80);
      C().IOWrite(0xC1, 0x10);
      WriteSector(1, 0x42);
      if (a.saveFails) {  // no permission stops root: a folder in the file's place does
        fs::remove(dir.path() / "c.img");
        fs::create_directory(dir.path() / "c.img");
      }
      unsavedQuestions.clear();
      errors.clear();
      unsavedAnswer = a.answer;
      action.run();
      ASSERT_EQ(unsavedQuestions.size(), 1u);
      EXPECT_TRUE(unsavedQuestions[0].startsWith("C: (c.img) has changes that are not saved.\nSave it before "))
          << unsavedQuestions[0].toStdString();
      EXPECT_EQ(action.happened(), a.happens);
      ASSERT_EQ(errors.size(), a.saveFails ? 1u : 0u);
      if (a.saveFails) {
        EXPECT_EQ(errors[0], QString::fromStdString("C: was not saved: " + dir.file("c.img") + ": not a regular file"));
        EXPECT_TRUE(machine->Drive(1).modified);
        continue;
      }
      const auto file = testsupport::ReadFile(dir.path() / "c.img");
      ASSERT_EQ(file.size(), 737'280u);
      EXPECT_EQ(file[0] == 0x42, a.saved);
    }
  }

  // Nothing modified: nothing is asked, and closing closes.
  ASSERT_FALSE(machine->InsertFloppy(1, dir.file("other.img")));
  NewWindow();
  window->show();
  unsavedQuestions.clear();
  EXPECT_TRUE(window->close());
  EXPECT_TRUE(unsavedQuestions.empty());

  // A modified disk that never had a file is saved where the user says, or not at all.
  NewWindow();
  window->show();
  WriteSector(0, 0x37);
  unsavedAnswer = app::Unsaved::Save;
  chosenFile.clear();
  EXPECT_FALSE(window->close());
  EXPECT_EQ(fileTitles.back(), "Save B: as");
  chosenFile = QString::fromStdString(dir.file("kept.img"));
  EXPECT_TRUE(window->close());
  EXPECT_EQ(fs::file_size(dir.path() / "kept.img"), 737'280u);
  EXPECT_EQ(machine->Drive(0).file, dir.file("kept.img"));
}

// On a 1600x1200 screen 3x (a 1624-pixel window) does not fit: it is greyed out in both menus, asking
// for it gives 2x, and a zoom that grows the window past the screen's edge moves it back inside.
TEST_F(WindowTest, ZoomNeverGrowsTheWindowPastTheScreen) {
  QScreen* small = nullptr;
  for (QScreen* s : QGuiApplication::screens())
    if (s->geometry() == kSmallScreen) small = s;
  ASSERT_NE(small, nullptr);
  window->setScreen(small);
  window->move(kSmallScreen.topLeft() + QPoint(900, 700));
  window->show();
  QApplication::processEvents();
  ASSERT_EQ(window->screen(), small);
  EXPECT_TRUE(window->ZoomFits(2));
  EXPECT_FALSE(window->ZoomFits(3));
  std::unique_ptr<QMenu> menu(window->NewContextMenu(window.get()));
  EXPECT_TRUE(MenuAction(menu.get(), "2×")->isEnabled());
  EXPECT_FALSE(MenuAction(menu.get(), "3×")->isEnabled());
  menu.reset();  // the window owns it too
  BarMenu("View")->aboutToShow();
  EXPECT_TRUE(BarAction("View", "Zoom 2×")->isEnabled());
  EXPECT_FALSE(BarAction("View", "Zoom 3×")->isEnabled());

  window->SetZoom(3);
  QApplication::processEvents();
  EXPECT_EQ(window->Zoom(), 2);
  EXPECT_EQ(window->display()->size(), QSize(1024, 1024));
  const QRect area = small->availableGeometry();
  EXPECT_TRUE(area.contains(window->frameGeometry()))
      << window->frameGeometry().x() << "," << window->frameGeometry().y();

  // A remembered 3x on that screen comes back as 2x.
  settings->setValue("zoom", 3);
  NewWindow();
  window->setScreen(small);
  window->SetZoom(settings->value("zoom").toInt());
  EXPECT_EQ(window->Zoom(), 2);
}

TEST_F(WindowTest, PlaceAndSizeAreRemembered) {
  window->show();
  window->move(140, 120);
  window->resize(700, 760);
  QApplication::processEvents();
  EXPECT_TRUE(window->close());
  NewWindow();
  EXPECT_EQ(window->pos(), QPoint(140, 120));
  EXPECT_EQ(window->size(), QSize(700, 760));

  // A place on no screen any more is not taken; a size below what the window needs is grown to it.
  settings->setValue("windowPosition", QPoint(-9000, -9000));
  settings->setValue("windowSize", QSize(100, 100));
  NewWindow();
  EXPECT_NE(window->pos(), QPoint(-9000, -9000));
  EXPECT_EQ(window->size(), window->minimumSizeHint().expandedTo(QSize(100, 100)));

  // Full screen keeps the window's own place and size for later.
  window->show();
  window->move(200, 210);
  window->resize(800, 800);
  QApplication::processEvents();
  window->SetFullScreen(true);
  QApplication::processEvents();
  window->RememberGeometry();
  EXPECT_EQ(settings->value("windowPosition").toPoint(), QPoint(200, 210));
  EXPECT_EQ(settings->value("windowSize").toSize(), QSize(800, 800));
}

TEST_F(WindowTest, IntelHexIsToldFromOtherBytes) {
  const std::pair<const char*, bool> cases[] = {
      {":0300300002337A1E\n:00000001FF\n", true},
      {":0300300002337A1E\r\n\r\n:00000001FF\r\n", true},     // CR LF and blank lines
      {":10010000214601360121470136007EFE09D2190140", true},  // no line end at the end
      {"", false},
      {"\n\n", false},
      {":0300300002337A1E\nhello\n", false},
      {":03003G0002337A1E\n", false},  // not a hexadecimal digit
      {":00\n", false},                // shorter than any record
      {"\x7F"
       "ELF\x02\x01",
       false},
  };
  for (const auto& [text, hex] : cases) {
    const std::string bytes = text;
    EXPECT_EQ(app::LooksLikeIntelHex({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}), hex) << text;
  }
}

TEST_F(WindowTest, SendFileToSerialLineQueuesItsBytes) {
  const std::string hex = ":0300300002337A1E\n:00000001FF\n";
  WriteFile(dir.path() / "prog.hex", hex);
  WriteFile(dir.path() / "raw.bin", std::string("\x01\x02\x03", 3));
  WriteFile(dir.path() / "empty.hex", std::string());
  const size_t before = C().Usart().RxPending();

  chosenFile = QString::fromStdString(dir.file("prog.hex"));
  BarAction("Machine", "Send file to serial line…")->trigger();
  EXPECT_EQ(fileTitles.back(), "Send file to serial line");
  EXPECT_TRUE(confirmQuestions.empty());
  EXPECT_EQ(C().Usart().RxPending(), before + hex.size());
  EXPECT_EQ(Message(), QString("prog.hex queued for the serial line (%1 bytes)").arg(hex.size()));

  // Other bytes only when the user says so.
  confirmAnswer = false;
  window->SendToSerial(QString::fromStdString(dir.file("raw.bin")));
  ASSERT_EQ(confirmQuestions.size(), 1u);
  EXPECT_EQ(confirmQuestions[0], "raw.bin does not look like Intel HEX. Send its 3 bytes anyway?");
  EXPECT_EQ(C().Usart().RxPending(), before + hex.size());
  confirmAnswer = true;
  window->SendToSerial(QString::fromStdString(dir.file("raw.bin")));
  EXPECT_EQ(C().Usart().RxPending(), before + hex.size() + 3);

  // What cannot be read is said, and nothing is queued.
  for (const std::string name : {"empty.hex", "missing.hex", "."}) {
    window->SendToSerial(QString::fromStdString(dir.file(name)));
  }
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0], QString::fromStdString(dir.file("empty.hex") + ": empty file"));
  EXPECT_TRUE(errors[1].contains("No such file")) << errors[1].toStdString();
  EXPECT_TRUE(errors[2].endsWith("not a regular file")) << errors[2].toStdString();
  EXPECT_EQ(C().Usart().RxPending(), before + hex.size() + 3);
}

TEST_F(WindowTest, HelpTellsTheKeysTheTerminalCodesAndTheVersion) {
  const QString keys = app::KeyboardHelpText();
  for (const char* row : {"| Esc | 1Bh |", "| Enter | 0Dh |", "| ↑ | 19h |", "| Enter on the keypad | 0Ah |",
                          "| F11 | full screen on and off |", "| Ctrl+Shift+Q | quits"}) {
    EXPECT_TRUE(keys.contains(QString::fromUtf8(row))) << row;
  }
  EXPECT_TRUE(keys.contains("KOI-8"));
  // The console's part is the ROM's own documentation, built in.
  const std::string readme = testsupport::ReadFile<std::string>(TARVEL_SOURCE_DIR "/rom/README.md");
  const auto at = readme.find("## Console");
  ASSERT_NE(at, std::string::npos);
  const std::string console = readme.substr(at + 3, readme.find("\n## ", at) - at - 3);
  EXPECT_TRUE(keys.contains(QString::fromStdString("### " + console)));

  window->SetVersion("1.2.3-gabcdef", "2024-01-02T03:04:05");
  window->ShowAbout();
  ASSERT_EQ(shownTexts.size(), 1u);
  const QString about = shownTexts[0].second;
  for (const QString& part :
       {QString("Version 1.2.3-gabcdef, built at 2024-01-02T03:04:05."), QString("MIT License"),
        QString::fromStdString(conf.MonitorFile), QString::fromStdString(conf.CPMFile), QString("rom/MON_v5.bin")}) {
    EXPECT_TRUE(about.contains(part)) << part.toStdString();
  }
}

// The files a load cannot use, inserted through the picture's menu: each is named in words, and the
// drive keeps its disk and its file, so that its next save still goes where it went before.
TEST_F(WindowTest, AnImageThatCannotBeLoadedChangesNothing) {
  WriteFile(dir.path() / "good.img", std::vector<uint8_t>(737'280, 0x5A));
  fs::create_directory(dir.path() / "folder");
  fs::create_directory_symlink(dir.path() / "folder", dir.path() / "link-to-folder");
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  WriteFile(dir.path() / "empty.img", std::string());
  WriteFile(dir.path() / "one.img", std::string("A"));
  WriteFile(dir.path() / "short.img", std::string(1000, 'B'));
  WriteFile(dir.path() / "large.img", std::string());
  fs::resize_file(dir.path() / "large.img", 5 << 20);  // sparse
  chosenFile = QString::fromStdString(dir.file("good.img"));
  Trigger("Insert disk into B:…");
  ASSERT_TRUE(errors.empty());

  const std::string notRegular = ": not a regular file";
  const std::pair<std::string, std::string> rows[] = {
      {dir.file("folder"), dir.file("folder") + notRegular},
      {dir.file("link-to-folder"), dir.file("link-to-folder") + notRegular},
      {dir.file("fifo"), dir.file("fifo") + notRegular},
      {"/dev/zero", "/dev/zero" + notRegular},
      {dir.file("empty.img"), dir.file("empty.img") + ": empty file"},
      {dir.file("one.img"), dir.file("one.img") + ": too short for a disk image (1 of 737280 bytes)"},
      {dir.file("short.img"), dir.file("short.img") + ": too short for a disk image (1000 of 737280 bytes)"},
      {dir.file("large.img"), dir.file("large.img") + ": larger than 1474560 bytes"},
      {dir.file("missing.img"), "open " + dir.file("missing.img") + ": No such file or directory"},
  };
  for (const auto& [path, error] : rows) {
    errors.clear();
    chosenFile = QString::fromStdString(path);
    Trigger("Insert disk into B:…");
    ASSERT_EQ(errors.size(), 1u) << path;
    EXPECT_EQ(errors[0].toStdString(), error);
    EXPECT_EQ(machine->Drive(0).file, dir.file("good.img")) << path;
    EXPECT_FALSE(machine->Drive(0).modified) << path;
    const auto& disk = C().Fdc().Sectors(0);
    EXPECT_TRUE(std::all_of(disk.begin(), disk.end(), [](const auto& s) {
      return s.size() == 512 && std::all_of(s.begin(), s.end(), [](uint8_t b) { return b == 0x5A; });
    })) << path;
  }
  EXPECT_EQ(window->RecentImages(), QStringList{QString::fromStdString(dir.file("good.img"))});
  // The toolbar's load still comes from the drive's own file.
  errors.clear();
  Action("Load drive B: from its image file")->trigger();
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(Message(), "Loaded B: from good.img");
}

struct SettingsTest : ::testing::Test {
  static void SetUpTestSuite() { App(); }
  config::TarvelConfig conf;
  void SetUp() override {
    conf.Debugger.Enabled = true;
    conf.Debugger.Host = "localhost";
    conf.Debugger.Port = 10000;
    conf.FDC.AutoLoadB = true;
    conf.FDC.FloppyB = "b.img";
    conf.FDC.FloppyC = "c.img";
  }
  template <class T>
  static T* Find(QWidget* root, const char* name) {
    T* w = root->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
};

TEST_F(SettingsTest, DialogShowsTheConfigurationInThreeCards) {
  app::SettingsDialog dialog(conf.Clone());
  EXPECT_EQ(dialog.windowTitle(), "Tarvel settings");
  EXPECT_EQ(dialog.size(), QSize(450, 500));
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  QStringList texts;
  for (auto* b : buttons->buttons()) texts << b->text();
  texts.sort();
  EXPECT_EQ(texts, (QStringList{"Cancel", "Save"}));

  QStringList titles, rows;
  for (auto* card : dialog.findChildren<QGroupBox*>()) {
    titles << card->title();
    auto* form = qobject_cast<QFormLayout*>(card->layout());
    ASSERT_NE(form, nullptr);
    for (int r = 0; r < form->rowCount(); ++r)
      rows << qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::LabelRole)->widget())->text();
  }
  EXPECT_EQ(titles, (QStringList{"Debug", "Disk B: (720k)", "Disk C: (720k)"}));
  EXPECT_EQ(rows, (QStringList{"Remote debug", "Host", "Port", "AutoLoad", "File", "AutoLoad", "File"}));

  EXPECT_TRUE(Find<QCheckBox>(&dialog, "debugEnable")->isChecked());
  EXPECT_EQ(Find<app::ValidatedEntry>(&dialog, "debugHost")->entry()->text(), "localhost");
  EXPECT_EQ(Find<app::ValidatedEntry>(&dialog, "debugPort")->entry()->text(), "10000");
  EXPECT_TRUE(Find<QCheckBox>(&dialog, "autoLoadB")->isChecked());
  EXPECT_EQ(Find<QLineEdit>(&dialog, "fileB")->text(), "b.img");
  EXPECT_FALSE(Find<QCheckBox>(&dialog, "autoLoadC")->isChecked());
  EXPECT_EQ(Find<QLineEdit>(&dialog, "fileC")->text(), "c.img");
}

TEST_F(SettingsTest, ChecksEditTheCopyOnlyAndNothingIsWritten) {
  TempDir dir;
  const fs::path old = fs::current_path();
  fs::current_path(dir.path());
  const std::string text = "debugger:\n  enabled: true\n";
  WriteFile("tarvel.yml", text);
  {
    app::SettingsDialog dialog(conf.Clone());
    Find<QCheckBox>(&dialog, "debugEnable")->click();
    Find<QCheckBox>(&dialog, "autoLoadB")->click();
    Find<QCheckBox>(&dialog, "autoLoadC")->click();
    EXPECT_FALSE(dialog.Copy().Debugger.Enabled);
    EXPECT_FALSE(dialog.Copy().FDC.AutoLoadB);
    EXPECT_TRUE(dialog.Copy().FDC.AutoLoadC);
    Find<QLineEdit>(&dialog, "fileB")->setText("other.img");
    EXPECT_EQ(dialog.Copy().FDC.FloppyB, "b.img");  // file names are not copied back
    for (auto* b : dialog.findChild<QDialogButtonBox*>()->buttons())
      if (b->text() == "Save") b->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_TRUE(conf.Debugger.Enabled);
  EXPECT_TRUE(conf.FDC.AutoLoadB);
  EXPECT_EQ(testsupport::ReadFile<std::string>("tarvel.yml"), text);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  fs::current_path(old);
}

// The run folder's default configuration shows in the dialog with nothing marked invalid, and carries no
// keys that nothing reads.
TEST_F(SettingsTest, TheShippedConfigurationIsValidInTheDialog) {
  const auto text = testsupport::ReadFile<std::string>(TARVEL_SOURCE_DIR "/resources/tarvel.yml");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.find("logFile"), std::string::npos);
  EXPECT_EQ(text.find("logLevel"), std::string::npos);
  auto shipped = config::ParseConfig(text);
  ASSERT_TRUE(shipped) << shipped.error().message();
  app::SettingsDialog dialog(shipped->Clone());
  EXPECT_EQ(Find<app::ValidatedEntry>(&dialog, "debugHost")->entry()->text(), "localhost");
  EXPECT_TRUE(Find<app::ValidatedEntry>(&dialog, "debugHost")->valid());
  EXPECT_TRUE(Find<app::ValidatedEntry>(&dialog, "debugPort")->valid());
}

TEST_F(SettingsTest, HostAndPortAreMarkedNotBlocked) {
  app::SettingsDialog dialog(conf.Clone());
  auto* host = Find<app::ValidatedEntry>(&dialog, "debugHost");
  auto* port = Find<app::ValidatedEntry>(&dialog, "debugPort");
  EXPECT_TRUE(host->valid());
  EXPECT_TRUE(port->valid());
  struct Case {
    app::ValidatedEntry* entry;
    const char* text;
    bool valid;
    const char* message;
  };
  const Case cases[] = {
      {host, "a.b", false, app::kHostMessage}, {host, "my_host-2", true, nullptr},
      {host, "", false, app::kHostMessage},    {port, "12a", false, app::kPortMessage},
      {port, "8080", true, nullptr},           {port, "-1", false, app::kPortMessage},
  };
  for (const auto& c : cases) {
    c.entry->entry()->setText(c.text);
    EXPECT_EQ(c.entry->valid(), c.valid) << c.text;
    EXPECT_EQ(c.entry->entry()->property("invalid").toBool(), !c.valid) << c.text;
    EXPECT_EQ(c.entry->message()->isVisibleTo(&dialog), !c.valid) << c.text;
    if (c.message) {
      EXPECT_EQ(c.entry->message()->text(), c.message);
    }
  }
  host->entry()->setText("a.b");
  for (auto* b : dialog.findChild<QDialogButtonBox*>()->buttons()) EXPECT_TRUE(b->isEnabled());
  EXPECT_EQ(dialog.Copy().Debugger.Host, "localhost");
}

}  // namespace
