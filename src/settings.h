#pragma once
// The settings dialog: the configuration in a form, on a copy. Neither button applies the copy or writes
// "tarvel.yml"; the copy is dropped with the dialog.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QString>

#include "config/config.h"

namespace app {

inline constexpr const char* kHostPattern = "^[A-Za-z0-9_-]+$";
inline constexpr const char* kHostMessage = "hostname can only contain letters, numbers, '_', and '-'";
inline constexpr const char* kPortPattern = "^[0-9]+$";
inline constexpr const char* kPortMessage = "port can only contain numbers";

// A text entry that marks itself invalid (property "invalid", a red frame and the message beneath it)
// while its text does not match the pattern. It only marks; nothing is blocked.
class ValidatedEntry : public QWidget {
 public:
  ValidatedEntry(const QString& text, const QString& pattern, const QString& message, QWidget* parent = nullptr);
  QLineEdit* entry() const { return entry_; }
  QLabel* message() const { return message_; }
  bool valid() const { return valid_; }

 private:
  void validate();
  QRegularExpression pattern;
  QLineEdit* entry_;
  QLabel* message_;
  bool valid_ = true;
};

// The content for a copy: three titled cards (Debug, Disk B:, Disk C:). The check boxes write the copy.
QWidget* settingsDialog(config::TarvelConfig& copy, QWidget* parent = nullptr);

// "Tarvel settings" with "Save" and "Cancel", 450x500, owning its copy.
class SettingsDialog : public QDialog {
 public:
  SettingsDialog(config::TarvelConfig copy, QWidget* parent = nullptr);
  const config::TarvelConfig& Copy() const { return copy; }

 private:
  config::TarvelConfig copy;
};

}  // namespace app
