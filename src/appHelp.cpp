// The Help menu's texts. The keys come from the machine's own key table, and the console's codes from
// the ROM's README (built in), so that neither can drift from what the program does.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <string_view>
#include <utility>

#include "appWindow.h"
#include "ruzoz240/remapkey.h"

namespace app {
namespace {

// The key table's names as a keyboard's caps print them.
QString capName(std::string_view name) {
  // Names missing from this list are shown unchanged. The keypad's Enter has its own wording so
  // that its row can be told from the main Enter key's.
  static const std::pair<std::string_view, const char*> caps[] = {
      {"Escape", "Esc"}, {"Return", "Enter"}, {"BackSpace", "Backspace"},          {"Right", "→"},      {"Left", "←"},
      {"Down", "↓"},     {"Up", "↑"},         {"KP_Enter", "Enter on the keypad"}, {"Delete", "Delete"}};
  for (const auto& [key, cap] : caps)
    if (key == name) return QString::fromUtf8(cap);
  // The length is passed along because a string_view need not end in a zero byte.
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// Pads to two digits and adds the suffix after the upper-casing, so the h stays small: 3 gives 03h
// and 127 gives 7Fh.
QString hexByte(int code) {
  return QString::number(code, 16).toUpper().rightJustified(2, '0') + "h";
}

// The sections of the ROM's README about the console and its terminal codes, headings included.
QString consoleSections() {
  // A README that can't be opened gives a sentence in its place, so the rest of the help text
  // still appears.
  QFile file(":/docs/rom/README.md");
  if (!file.open(QIODevice::ReadOnly)) return "(The ROM's documentation is not built in.)";
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
  static const QRegularExpression wanted("console|terminal", QRegularExpression::CaseInsensitiveOption);
  QStringList out;
  bool in = false;
  for (const QString& line : lines) {
    // Only a second-level heading switches copying on or off. A "### " line does not start with
    // "## ", so subsections stay with the section they belong to, and text before the first such
    // heading is left out.
    if (line.startsWith("## ")) in = wanted.match(line).hasMatch();
    if (in) out << (line.startsWith("## ") ? "#" + line : line);  // one level below ours
  }
  return out.isEmpty() ? QString("(The ROM's documentation has no console section.)") : out.join('\n');
}

}  // namespace

// Builds Markdown line by line and joins it at the end. The empty strings are needed: they end
// paragraphs and tables, and without them a heading or table could run into the text before it.
QString KeyboardHelpText() {
  QStringList md;
  md << "# Keyboard and terminal"
     << ""
     << "Keys typed on the window go to the machine, except the window's own keys below. They wait in a "
        "queue and reach the machine one at a time, in order, as fast as the running program reads them."
     << ""
     << "## The window's keys"
     << ""
     << "| key | does |"
     << "|---|---|"
     << "| F11 | full screen on and off |"
     << "| F12 | saves a screenshot |"
     << "| Pause | pauses and resumes the machine |"
     << "| Shift+Insert | types the clipboard's text |"
     << "| Ctrl+1, Ctrl+2, Ctrl+3 | zoom 1×, 2×, 3× |"
     << "| Ctrl+Shift+Q | quits (asking about unsaved disks) |"
     << "| Alt+F, Alt+M, Alt+V, Alt+H | open the File, Machine, View and Help menus |"
     << ""
     << "## Keys the machine gets"
     << ""
     << "| host key | code |"
     << "|---|---|";
  // These rows must follow the table's separator line directly, since a blank line would end the
  // table. Entries with code 0 get no row.
  for (const auto& [name, code] : ruzoz240::RemapCmdKey) {
    if (code != 0) md << QString("| %1 | %2 |").arg(capName(name), hexByte(code));
  }
  md << ""
     << "Letters, digits and signs arrive as their ASCII codes. Page Up, Page Down, Insert and F1 to F10 "
        "give nothing."
     << ""
     << "## Control codes"
     << ""
     << "Ctrl+A to Ctrl+Z give 01h to 1Ah (Ctrl+C is 03h, Ctrl+Z 1Ah); the toolbar's Ctrl+C button sends "
        "03h as well. A control key also clears bits 6 and 7 of port 41h, as the machine's own Ctrl key does."
     << ""
     << "## Cyrillic"
     << ""
     << "With a Russian keyboard layout, А-Я and а-я arrive as their KOI-8 codes (а-я C0h-DFh, А-Я "
        "E0h-FFh), Ё as B3h and ё as A3h. The console shows both cases as capitals."
     << ""
     << "## The console"
     << "" << consoleSections();
  return md.join('\n');
}

// The result is HTML, unlike the keyboard help, so each inserted value is escaped; a folder named
// a<b would otherwise be read as a tag.
QString AboutText(const QString& version, const QString& buildTime, const config::TarvelConfig& config) {
  auto esc = [](const QString& s) { return s.toHtmlEscaped(); };
  // A relative path is resolved against the current folder, so the user sees the file really
  // meant: rom/MON_v5.bin with Tarvel running in /opt/t shows as /opt/t/rom/MON_v5.bin.
  auto path = [&](const std::string& file) {
    return esc(QDir::toNativeSeparators(QFileInfo(fromLocal(file)).absoluteFilePath()));
  };
  // One arg call with four values fills all the places in a single pass, so a path that happens to
  // contain %1 is not substituted again.
  return QString(
             "<h2>Tarvel</h2>"
             "<p>Version %1, built at %2.</p>"
             "<p>An emulator of the Okean-240.2 (Океан 240.2), an 8-bit Z80 personal computer with a resident "
             "monitor and CP/M in ROM.</p>"
             "<p>Released under the MIT License.</p>"
             "<p>The monitor and system ROM images that come with Tarvel are its own, written for it: a monitor "
             "and a CP/M 2.2-compatible system. They are not the machine's original ROMs.</p>"
             "<p>If you own the original ROM images, put them where <code>tarvel.yml</code> points "
             "(<code>monitorFile</code> and <code>cpmFile</code>; by default <code>rom/MON_v5.bin</code> and "
             "<code>rom/CPM_v5.bin</code> in the folder Tarvel runs in), or point those keys at them. This run "
             "reads:</p><p><code>%3</code><br><code>%4</code></p>")
      .arg(esc(version), esc(buildTime), path(config.MonitorFile), path(config.CPMFile));
}

}  // namespace app
