/*
 * Draws small interface scenes into images and builds, in the same pass, the text a recogniser
 * should return for them. The scenes are plain data: rows of cells, each row with a text style and
 * a decoration. `render_corpus` runs every scene through four variants, and `render` measures all
 * rows first to size the image, then paints them top to bottom. Both passes take their fonts from
 * `font_for`, so the measured space matches what is painted. The results are fixed by the tables
 * and the installed fonts, with no random choice.
 */
#include "bench/ocr/corpus.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <algorithm>

namespace vantu::bench {
namespace {

// Heading enlarges the font and makes it bold, Strong only makes it bold, and Secondary changes
// only the ink colour.
enum class Style { Body, Heading, Strong, Secondary };

// The interface furniture drawn around a row's text; none of it is text to recognise.
enum class Chrome {
  None,
  Checkbox,  // a box before the text
  Rule,      // a line across the image below the row
  Buttons,   // each cell is a button; the last one is filled with the accent colour
  Shaded,    // a tinted band behind the row, like a table header or a selected item
};

// `documents()` fills these by position, so the order of the fields matters; a row that stops
// after its cells is plain body text without decoration.
struct Row {
  QStringList cells;
  Style style = Style::Body;
  Chrome chrome = Chrome::None;
};

struct Document {
  // Becomes the first part of the sample's name, and so of the image's file name; it has to differ
  // between documents.
  const char* name;
  // A family that is not installed is replaced by Qt's font matching, which changes the pictures
  // but not the expected text.
  const char* family;
  std::vector<Row> rows;
};

struct Theme {
  const char* name;
  QColor ground;
  QColor text;
  QColor secondary;
  QColor accent;
  // Ink for text on the accent fill; the blue theme's accent is white, so its ordinary white text
  // would vanish there.
  QColor on_accent;
};

const Theme kThemes[] = {
    {"light", QColor("#ffffff"), QColor("#1d1d1f"), QColor("#6e6e73"), QColor("#0a64d6"),
     QColor("#ffffff")},
    {"dark", QColor("#1e1e1e"), QColor("#e6e6e6"), QColor("#9a9a9a"), QColor("#3b82f6"),
     QColor("#ffffff")},
    {"grey", QColor("#ececec"), QColor("#333333"), QColor("#707070"), QColor("#c62828"),
     QColor("#ffffff")},
    {"blue", QColor("#0b5cad"), QColor("#ffffff"), QColor("#c8dcf0"), QColor("#ffffff"),
     QColor("#0b5cad")},
};

std::vector<Document> documents() {
  using enum Style;
  using enum Chrome;
  return {
      {"settings",
       "DejaVu Sans",
       {{{"Preferences"}, Heading, Rule},
        {{"General"}, Strong},
        {{"Launch Vantu at login"}, Body, Checkbox},
        {{"Show the result panel after each capture"}, Body, Checkbox},
        {{"Keep captures for 30 days"}, Body, Checkbox},
        {{"Older captures are deleted automatically."}, Secondary},
        {{"Capture shortcut: Ctrl+Shift+2"}, Body, Rule},
        {{"Cancel", "Save changes"}, Body, Buttons}}},
      {"paragraph",
       "Liberation Serif",
       {{{"How recognition works"}, Heading},
        {{"Text recognition runs on your own machine. The selected area is read line"}},
        {{"by line, and each line keeps its position, so tables and columns can be"}},
        {{"rebuilt later. Nothing is sent over the network, and the screenshot is"}},
        {{"discarded as soon as the text has been read."}}}},
      {"list",
       "Liberation Sans",
       {{{"Before you start:"}, Strong},
        {{"\u2022 Install the model from the settings screen (2.5 GB)."}},
        {{"\u2022 Choose a shortcut that no other program uses."}},
        {{"\u2022 Allow the app to start at login if you use it daily."}},
        {{"1. Press the shortcut and drag over the text."}},
        {{"2. Pick plain text, Markdown or rich text."}}}},
      // A web page's list: the bullet stands apart from its text, and the last item has no
      // descenders, so its line is lower than the gap after the bullet.
      {"release list",
       "DejaVu Sans",
       {{{"Release checklist"}, Strong},
        {{"\u2022   Write the changelog"}},
        {{"\u2022   Tag the release"}},
        {{"\u2022   Publish the notes on the website"}}}},
      {"table",
       "DejaVu Sans",
       {{{"Name", "Size", "Modified", "Kind"}, Strong, Shaded},
        {{"report-2024.pdf", "1.2 MB", "12 Mar 2024", "PDF document"}, Body, Rule},
        {{"notes.md", "4 KB", "Yesterday", "Markdown"}, Body, Rule},
        {{"budget_q3.xlsx", "86 KB", "2 Sep 2024", "Spreadsheet"}, Body, Rule},
        {{"IMG_0042.png", "3.4 MB", "Today, 09:15", "Image"}}}},
      {"menu",
       "Liberation Sans",
       {{{"New Window", "Ctrl+N"}},
        {{"Open File...", "Ctrl+O"}, Body, Rule},
        {{"Save As...", "Ctrl+Shift+S"}, Body, Shaded},
        {{"Export as PDF"}, Body, Rule},
        {{"Quit", "Ctrl+Q"}}}},
      {"code",
       "DejaVu Sans Mono",
       {{{"def parse_config(path):"}},
        {{"    with open(path) as f:"}},
        {{"        data = json.load(f)"}},
        {{"    return {k: v for k, v in data.items() if v}"}},
        {{"for i in range(10):"}},
        {{"    print(f\"item {i}: {i * i}\")"}}}},
      {"dialog",
       "Liberation Sans",
       {{{"Delete 3 captures?"}, Heading},
        {{"This cannot be undone. Pinned captures are kept."}},
        {{"Don't ask again"}, Secondary, Checkbox},
        {{"Cancel", "Delete"}, Body, Buttons}}},
      {"mail",
       "Noto Mono",
       {{{"From: Anna Berg <anna.berg@example.com>"}},
        {{"Subject: Quarterly numbers"}, Strong, Rule},
        {{"Hi Tom, the figures for July are attached."}},
        {{"Revenue was up 4.7% and costs fell by 1,250 EUR."}},
        {{"Best regards, Anna"}, Secondary}}},
  };
}

QFont font_for(const Document& document, Style style, int pixel_size) {
  QFont font(document.family);
  // Multiplies before the integer division: 11 px gives 143 / 10 = 14, whereas 13 / 10 on its own
  // would be 1.
  font.setPixelSize(style == Style::Heading ? pixel_size * 13 / 10 : pixel_size);
  font.setBold(style == Style::Heading || style == Style::Strong);
  return font;
}

// Blends per channel from `a` at t = 0 to `b` at t = 1, so a small share of the text colour gives
// a tint that shows on light and dark grounds alike.
QColor mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(a.redF() * (1 - t) + b.redF() * t, a.greenF() * (1 - t) + b.greenF() * t,
                          a.blueF() * (1 - t) + b.blueF() * t);
}

// Renders rows as a UI would: one line per row, cells in columns two ems apart.
Sample render(const Document& document, int pixel_size, int scale, const Theme& theme, int margin) {
  const int size = pixel_size * scale;
  const double indent = size * 1.5;  // room for a checkbox
  // Columns are shared by all rows, and each is as wide as its widest cell plus two ems. In
  // "settings" the long checkbox lines widen the first column, so "Save changes" starts to the
  // right of them.
  std::vector<double> columns;
  for (const auto& row : document.rows) {
    const QFontMetricsF metrics(font_for(document, row.style, size));
    for (int i = 0; i < row.cells.size(); ++i) {
      if (columns.size() <= std::size_t(i)) columns.push_back(0);
      columns[i] = std::max(columns[i], metrics.horizontalAdvance(row.cells[i]) + 2.0 * size);
    }
  }
  // The checkbox indent is reserved once for the whole image, so a checkbox row that fills its
  // column still fits.
  double width = indent;
  for (double column : columns) width += column;
  double height = 0;
  for (const auto& row : document.rows) {
    height += QFontMetricsF(font_for(document, row.style, size)).height() * 1.6;
  }
  const int pad = margin * scale;
  QImage image(int(width) + 2 * pad, int(height) + 2 * pad, QImage::Format_RGB32);
  image.fill(theme.ground);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QStringList lines;
  double y = pad;
  for (const auto& row : document.rows) {
    const QFont font = font_for(document, row.style, size);
    const QFontMetricsF metrics(font);
    const double step = metrics.height() * 1.6;
    // Centres the font's height in the row: with a height of 20 the step is 32, which leaves 6
    // above the text, and the baseline lies one ascent below that.
    const double baseline = y + (step - metrics.height()) / 2 + metrics.ascent();
    const QColor ink = row.style == Style::Secondary ? theme.secondary : theme.text;
    if (row.chrome == Chrome::Shaded) {
      painter.fillRect(QRectF(0, y, image.width(), step), mix(theme.ground, theme.text, 0.1));
    }
    if (row.chrome == Chrome::Rule) {
      // One logical pixel thick, hence `scale` device pixels, along the row's lower edge.
      painter.fillRect(QRectF(0, y + step - scale, image.width(), scale),
                       mix(theme.ground, theme.text, 0.25));
    }
    double x = pad;
    if (row.chrome == Chrome::Checkbox) {
      const double box = metrics.ascent() * 0.8;
      painter.setPen(QPen(ink, scale));
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(QRectF(x, baseline - box, box, box), scale * 2, scale * 2);
      x += indent;
    }
    painter.setFont(font);
    for (int i = 0; i < row.cells.size(); ++i) {
      QColor pen = ink;
      if (row.chrome == Chrome::Buttons) {
        const QRectF button(x - size * 0.6, y + step * 0.1,
                            metrics.horizontalAdvance(row.cells[i]) + size * 1.2, step * 0.8);
        const bool filled = i + 1 == row.cells.size();
        painter.setPen(filled ? QPen(Qt::NoPen) : QPen(theme.secondary, scale));
        painter.setBrush(filled ? QBrush(theme.accent) : QBrush(Qt::NoBrush));
        painter.drawRoundedRect(button, size * 0.3, size * 0.3);
        if (filled) pen = theme.on_accent;
      }
      // Needed for each cell, because drawing a button leaves its border pen set, and for the
      // filled button that is no pen at all, which would leave the label undrawn.
      painter.setPen(pen);
      painter.drawText(QPointF(x, baseline), row.cells[i]);
      x += columns[i];
    }
    y += step;
    // Only the cells are recorded, with their leading blanks; decorations never enter the expected
    // text.
    lines << row.cells.join(' ');
  }
  // Painting ends before the image is copied into the sample, so the copy can share the pixels
  // instead of duplicating them.
  painter.end();
  const QString name =
      QString("%1-%2px-%3x-%4").arg(document.name).arg(pixel_size).arg(scale).arg(theme.name);
  Sample sample;
  sample.name = name;
  sample.image = image;
  sample.text = lines.join('\n');
  sample.scale = scale;
  return sample;
}

}  // namespace

std::vector<Sample> render_corpus() {
  std::vector<Sample> samples;
  // Runs on across documents, so sizes and margins keep rotating. A document inserted in the
  // middle changes the sizes and margins of those after it; one added at the end leaves the
  // existing samples as they are.
  int variant = 0;
  for (const auto& document : documents()) {
    for (int scale : {1, 2}) {
      for (int pick = 0; pick < 2; ++pick, ++variant) {
        const int pixel_size = 11 + variant % 6;
        // Each document takes four variants, so it meets each theme once: light and dark at 1x,
        // grey and blue at 2x. This also keeps its four names distinct. The 4 must match the
        // length of `kThemes`.
        const Theme& theme = kThemes[variant % 4];
        // Margins cycle through 2, 8 and 14 logical pixels. Variant 5, for example, is "paragraph"
        // at 1x with 11 + 5 = 16 px, the dark theme and a margin of 2 + 2 * 6 = 14.
        samples.push_back(render(document, pixel_size, scale, theme, 2 + variant % 3 * 6));
      }
    }
  }
  return samples;
}

}  // namespace vantu::bench
