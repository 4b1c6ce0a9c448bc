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
  QString text;   // the rendered lines top to bottom, cells of a row joined by a blank
  int scale = 1;  // device pixels per logical pixel
};

// Renders every sample. Needs a QGuiApplication.
std::vector<Sample> render_corpus();

}  // namespace vantu::bench
