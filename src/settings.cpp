/*
 * Builds the settings form over a configuration the dialog owns. SettingsDialog moves the
 * configuration into its member and hands that to settingsDialog, which lays out one card per
 * group. Check boxes write their field the moment they are toggled, while text entries start from
 * the configuration's values and keep edits in their widgets. Host and port entries recheck
 * themselves on each text change.
 */
#include "settings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

ValidatedEntry::ValidatedEntry(const QString& text, const QString& thePattern, const QString& message, QWidget* parent)
    : QWidget(parent), pattern(thePattern), entry_(new QLineEdit(text, this)), message_(new QLabel(message, this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(entry_);
  column->addWidget(message_);
  message_->setStyleSheet("color: #c00000;");
  QObject::connect(entry_, &QLineEdit::textChanged, this, [this] { validate(); });
  // The text was set before the connection existed, so the first check has to be made by hand.
  validate();
}

// hasMatch searches for a match anywhere, so only the ^ and $ in the patterns make it cover the
// whole text. With the port pattern "80" passes, "80a" fails, and so does an empty entry, since +
// needs one character.
void ValidatedEntry::validate() {
  valid_ = pattern.match(entry_->text()).hasMatch();
  entry_->setProperty("invalid", !valid_);
  entry_->setStyleSheet(valid_ ? QString() : QString("QLineEdit { border: 1px solid #c00000; }"));
  entry_->setToolTip(valid_ ? QString() : message_->text());
  message_->setVisible(!valid_);
}

namespace {

// The handler keeps a reference to the field, so the field must stay in place for as long as the
// box can be toggled.
QCheckBox* boundCheck(const QString& text, bool& field, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  box->setChecked(field);  // before the handler exists, so the initial state calls nothing
  QObject::connect(box, &QCheckBox::toggled, box, [&field](bool on) { field = on; });
  return box;
}

QGroupBox* card(const QString& title, QWidget* parent) {
  auto* box = new QGroupBox(title, parent);
  new QFormLayout(box);
  return box;
}

// The unchecked cast holds only for boxes made by card, which installs a QFormLayout.
QFormLayout* form(QGroupBox* box) {
  return static_cast<QFormLayout*>(box->layout());
}

}  // namespace

QWidget* settingsDialog(config::TarvelConfig& copy, QWidget* parent) {
  auto* content = new QWidget(parent);
  auto* stack = new QVBoxLayout(content);

  auto* debugCard = card("Debug", content);
  auto* enable = boundCheck("Enable", copy.Debugger.Enabled, debugCard);
  enable->setObjectName("debugEnable");
  form(debugCard)->addRow("Remote debug", enable);
  auto* host = new ValidatedEntry(QString::fromStdString(copy.Debugger.Host), kHostPattern, kHostMessage, debugCard);
  host->setObjectName("debugHost");
  form(debugCard)->addRow("Host", host);
  auto* port = new ValidatedEntry(QString::number(copy.Debugger.Port), kPortPattern, kPortMessage, debugCard);
  port->setObjectName("debugPort");
  form(debugCard)->addRow("Port", port);
  stack->addWidget(debugCard);

  // The members are references into the configuration, so the handlers bound through them stay
  // valid after this local array is gone.
  struct Drive {
    const char* title;
    const char* name;
    bool& autoLoad;
    const std::string& file;
  };
  const Drive drives[] = {{"Disk B: (720k)", "B", copy.FDC.AutoLoadB, copy.FDC.FloppyB},
                          {"Disk C: (720k)", "C", copy.FDC.AutoLoadC, copy.FDC.FloppyC}};
  for (const Drive& d : drives) {
    auto* driveCard = card(d.title, content);
    auto* autoLoad = boundCheck("AutoLoad", d.autoLoad, driveCard);
    autoLoad->setObjectName(QString("autoLoad") + d.name);
    form(driveCard)->addRow("AutoLoad", autoLoad);
    auto* file = new QLineEdit(QString::fromStdString(d.file), driveCard);
    file->setObjectName(QString("file") + d.name);
    form(driveCard)->addRow("File", file);
    stack->addWidget(driveCard);
  }
  stack->addStretch(1);
  return content;
}

SettingsDialog::SettingsDialog(config::TarvelConfig theCopy, QWidget* parent)
    : QDialog(parent), copy(std::move(theCopy)) {
  setWindowTitle("Tarvel settings");
  auto* column = new QVBoxLayout(this);
  // Binds to the member, not to theCopy, which is moved from and ends with the constructor.
  column->addWidget(settingsDialog(copy, this), 1);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton("Save", QDialogButtonBox::AcceptRole);
  buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  // Whichever button closes it, nothing is applied.
  QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
  resize(450, 500);
}

}  // namespace app
