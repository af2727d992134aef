// The window, keyboard, toolbar and settings dialog against a real computer, without a display.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QShortcut>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "appWindow.h"
#include "logger/logger.h"
#include "settings.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

QApplication& App() {
  static int argc = 1;
  static char name[] = "app_window_test";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never destroyed: tearing the toolkit down among the other static objects at exit is not safe.
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

using testsupport::TempDir;
using testsupport::WriteFile;

struct WindowTest : ::testing::Test {
  TempDir dir;
  config::TarvelConfig conf;
  std::unique_ptr<debug::Debugger> debugger = debug::NewDebugger();
  std::unique_ptr<ruzoz240::Machine> machine;
  emulator::Shared shared;
  std::vector<uint8_t> ram1{0x11, 0x22, 0x33}, ram2{0xAA, 0xBB, 0xCC, 0xDD};
  std::unique_ptr<app::MainWindow> window;
  std::vector<QString> errors;
  std::vector<QWidget*> dialogs;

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
    machine = std::make_unique<ruzoz240::Machine>(ruzoz240::NewComputer(conf, *debugger), *debugger);
    window = std::make_unique<app::MainWindow>(*machine, conf, shared, app::Programs{ram1, ram2});
    window->showError = [this](QWidget* parent, const QString& text) {
      EXPECT_EQ(parent, window.get());
      errors.push_back(text);
    };
    window->showSettings = [this](QWidget* d) { dialogs.push_back(d); };
  }
  void TearDown() override {
    window.reset();
    logger::SetSink(nullptr);
  }

  ruzoz240::ComputerType& C() { return machine->UnlockedComputer(); }
  // The key latch and whether request 1 was pending; clears both for the next key.
  std::pair<uint8_t, bool> TakeKey() {
    const uint8_t code = C().IOPort(0x40);
    const bool irq1 = (C().Pic().IRR() & 0x02) != 0;
    C().IOWrite(0x40, 0);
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
  EXPECT_EQ(window->size(), QSize(600, 600));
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

TEST_F(WindowTest, FramesPaintTheMachineScreenAndEveryFiftiethUpdatesTheLabel) {
  // One lit machine pixel on line 0 (wherever the scroll registers put it) shows in raster rows 0 and 1
  // of its column only.
  C().Mem().Block(3).memory.fill(0);
  const uint32_t background = C().GetPixel(0, 0);
  C().Mem().Block(3).memory[0] = 0x01;
  int lit = -1;
  for (int x = 0; x < 512 && lit < 0; ++x)
    if (C().GetPixel(static_cast<uint16_t>(x), 0) != background) lit = x;
  ASSERT_GE(lit, 0);
  window->ScreenFrame();
  const QImage& img = window->display()->Image();
  EXPECT_EQ(img.pixel(lit, 0), C().GetPixel(static_cast<uint16_t>(lit), 0));
  EXPECT_EQ(img.pixel(lit, 1), img.pixel(lit, 0));
  EXPECT_NE(img.pixel(lit, 0), background);
  EXPECT_EQ(img.pixel(lit, 2), background);
  EXPECT_EQ(img.pixel((lit + 1) % 512, 0), background);

  // A change of the video registers alone repaints too (the frame is redrawn only when something changed).
  const QRgb before = img.pixel(lit, 0);
  C().IOWrite(0xE1, 0x01);  // monochrome, palette 1
  window->ScreenFrame();
  EXPECT_EQ(img.pixel(lit, 0), C().GetPixel(static_cast<uint16_t>(lit), 0));
  EXPECT_NE(img.pixel(lit, 0), before);
  C().IOWrite(0xE1, 0x00);

  // This test drew frames 1 and 2: the label changes on frame 50 only.
  for (int f = 3; f < 50; ++f) window->ScreenFrame();
  EXPECT_EQ(window->label()->text(), "Screen size: 512x256");
  window->ScreenFrame();
  const QRegularExpression form(
      R"(^Screen size: 512x256 \| Fcpu: \d+\.\d\dMHz \| Ftmr: \d+\.\d\dMHz \| Debugger: Off$)");
  EXPECT_TRUE(form.match(window->label()->text()).hasMatch()) << window->label()->text().toStdString();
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
      {Qt::Key_unknown, Qt::NoModifier, "Ж", 0x16},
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
  Button("Load the text editor at 0100h")->click();
  for (size_t i = 0; i < ram1.size(); ++i) EXPECT_EQ(C().MemRead(static_cast<uint16_t>(0x100 + i)), ram1[i]);
  Button("Load the system relocator at 0100h")->click();
  for (size_t i = 0; i < ram2.size(); ++i) EXPECT_EQ(C().MemRead(static_cast<uint16_t>(0x100 + i)), ram2[i]);

  C().IOWrite(0x41, 0xFF);
  Button("Send Ctrl+C")->click();
  EXPECT_EQ(TakeKey(), std::make_pair(uint8_t{0x03}, true));
  EXPECT_EQ(C().IOPort(0x41), 0x3F);

  Button("Full speed")->click();
  EXPECT_TRUE(shared.fullSpeed);
  EXPECT_EQ(C().CPUFrequency(), 50'000'000u);
  Button("Normal speed (2.5 MHz)")->click();
  EXPECT_FALSE(shared.fullSpeed);
  EXPECT_EQ(C().CPUFrequency(), 2'500'000u);

  Button("Reset the processor")->click();
  EXPECT_TRUE(shared.needReset);

  Button("Settings")->click();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_NE(dynamic_cast<app::SettingsDialog*>(dialogs[0]), nullptr);
  EXPECT_TRUE(errors.empty());
}

TEST_F(WindowTest, FloppyActionsShowTheirErrorsOverTheWindow) {
  // Drive C has a file name: saving works silently and writes the image; loading it back works too.
  Action("Save drive C: to its image file")->trigger();
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(fs::file_size(dir.path() / "c.img"), 737'280u);
  Action("Load drive C: from its image file")->trigger();
  EXPECT_TRUE(errors.empty());

  // Drive B has none: both actions fail, each with its message in the error dialog.
  Action("Save drive B: to its image file")->trigger();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_FALSE(errors[0].isEmpty());
  Action("Load drive B: from its image file")->trigger();
  EXPECT_EQ(errors.size(), 2u);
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
  std::ifstream in("tarvel.yml");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  fs::current_path(old);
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
