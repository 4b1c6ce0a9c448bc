#include "bench/ocr/corpus.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <algorithm>

namespace vantu::bench {
namespace {

enum class Style { Body, Heading, Strong, Secondary };

struct Row {
  QStringList cells;
  Style style = Style::Body;
};

struct Document {
  const char* name;
  const char* family;
  std::vector<Row> rows;
};

struct Theme {
  const char* name;
  QColor ground;
  QColor text;
  QColor secondary;
};

const Theme kThemes[] = {
    {"light", QColor("#ffffff"), QColor("#1d1d1f"), QColor("#6e6e73")},
    {"dark", QColor("#1e1e1e"), QColor("#e6e6e6"), QColor("#9a9a9a")},
    {"grey", QColor("#ececec"), QColor("#333333"), QColor("#707070")},
    {"blue", QColor("#0b5cad"), QColor("#ffffff"), QColor("#c8dcf0")},
};

std::vector<Document> documents() {
  using enum Style;
  return {
      {"settings",
       "DejaVu Sans",
       {{{"Preferences"}, Heading},
        {{"General"}, Strong},
        {{"Launch Vantu at login"}},
        {{"Show the result panel after each capture"}},
        {{"Keep captures for 30 days"}},
        {{"Older captures are deleted automatically."}, Secondary},
        {{"Capture shortcut: Ctrl+Shift+2"}},
        {{"Cancel", "Save changes"}}}},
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
      {"table",
       "DejaVu Sans",
       {{{"Name", "Size", "Modified", "Kind"}, Strong},
        {{"report-2024.pdf", "1.2 MB", "12 Mar 2024", "PDF document"}},
        {{"notes.md", "4 KB", "Yesterday", "Markdown"}},
        {{"budget_q3.xlsx", "86 KB", "2 Sep 2024", "Spreadsheet"}},
        {{"IMG_0042.png", "3.4 MB", "Today, 09:15", "Image"}}}},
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
        {{"Don't ask again"}, Secondary},
        {{"Cancel", "Delete"}}}},
      {"mail",
       "Noto Mono",
       {{{"From: Anna Berg <anna.berg@example.com>"}},
        {{"Subject: Quarterly numbers"}, Strong},
        {{"Hi Tom, the figures for July are attached."}},
        {{"Revenue was up 4.7% and costs fell by 1,250 EUR."}},
        {{"Best regards, Anna"}, Secondary}}},
  };
}

QFont font_for(const Document& document, Style style, int pixel_size) {
  QFont font(document.family);
  font.setPixelSize(style == Style::Heading ? pixel_size * 13 / 10 : pixel_size);
  font.setBold(style == Style::Heading || style == Style::Strong);
  return font;
}

// Renders rows as a UI would: one line per row, cells in columns two ems apart.
Sample render(const Document& document, int pixel_size, int scale, const Theme& theme, int margin) {
  const int size = pixel_size * scale;
  std::vector<double> columns;
  for (const auto& row : document.rows) {
    const QFontMetricsF metrics(font_for(document, row.style, size));
    for (int i = 0; i < row.cells.size(); ++i) {
      if (columns.size() <= std::size_t(i)) columns.push_back(0);
      columns[i] = std::max(columns[i], metrics.horizontalAdvance(row.cells[i]) + 2.0 * size);
    }
  }
  double width = 0;
  for (double column : columns) width += column;
  double height = 0;
  for (const auto& row : document.rows) {
    height += QFontMetricsF(font_for(document, row.style, size)).height() * 1.4;
  }
  const int pad = margin * scale;
  QImage image(int(width) + 2 * pad, int(height) + 2 * pad, QImage::Format_RGB32);
  image.fill(theme.ground);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QStringList lines;
  double y = pad;
  for (const auto& row : document.rows) {
    const QFont font = font_for(document, row.style, size);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(row.style == Style::Secondary ? theme.secondary : theme.text);
    double x = pad;
    for (int i = 0; i < row.cells.size(); ++i) {
      painter.drawText(QPointF(x, y + metrics.ascent()), row.cells[i]);
      x += columns[i];
    }
    y += metrics.height() * 1.4;
    lines << row.cells.join(' ');
  }
  painter.end();
  const QString name =
      QString("%1-%2px-%3x-%4").arg(document.name).arg(pixel_size).arg(scale).arg(theme.name);
  return {name, image, lines.join('\n'), scale};
}

}  // namespace

std::vector<Sample> render_corpus() {
  std::vector<Sample> samples;
  int variant = 0;
  for (const auto& document : documents()) {
    for (int scale : {1, 2}) {
      for (int pick = 0; pick < 2; ++pick, ++variant) {
        const int pixel_size = 11 + variant % 6;
        const Theme& theme = kThemes[variant % 4];
        samples.push_back(render(document, pixel_size, scale, theme, 4 + variant % 3 * 6));
      }
    }
  }
  return samples;
}

}  // namespace vantu::bench
