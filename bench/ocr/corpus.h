// The benchmark's corpus: screen-like images rendered with Qt from known text, in the sizes and
// themes of real screen crops (UI fonts at 11-16 px, 1x and 2x, light, dark and coloured).
#pragma once

#include <QImage>
#include <QString>
#include <vector>

namespace vantu::bench {

struct Sample {
  QString name;  // e.g. "table-13px-2x-dark"
  QImage image;
  QString text;               // the rendered lines top to bottom, cells of a row joined by a blank
  int scale = 1;              // device pixels per logical pixel
  QString kind = "screens";   // the class it is counted in
  QString languages = "eng";  // the language packs to read it with, joined by plus signs
  bool indented = false;      // code whose lines' leading blanks must come back exactly
  QStringList codes;          // the texts of the QR codes and barcodes it shows
};

// Renders every sample of the screens corpus. Needs a QGuiApplication.
std::vector<Sample> render_corpus();

// A monospace editor (code with syntax colours and a current-line band), screens as wide as a
// 1920-pixel display (a title bar and a side panel that touch), tables with narrow columns, pages
// in German, French and Spanish, and slides with QR codes and barcodes. Needs a QGuiApplication.
std::vector<Sample> render_more();

// Real terminal windows (xterm and the VTE terminal sakura, light and dark, 10 to 14 pt) showing
// a file listing, a git log, df -h and indented source code, grabbed from the X display the
// program runs on. Empty when there is no X display or neither terminal; missing is then the
// reason.
std::vector<Sample> grab_terminals(QString& missing);

}  // namespace vantu::bench
