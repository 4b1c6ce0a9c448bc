// The benchmark's other rendered classes: a monospace editor, screens as wide as a display, tables
// with narrow columns, pages in other languages and slides with codes.
#define ZX_USE_UTF8
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include "bench/ocr/corpus.h"
#include "bench/ocr/terminal_texts.h"

namespace vantu::bench {
namespace {

// An editor pane: a dark or light ground, keywords, strings and comments in their colours, and a
// band behind the current line.
Sample editor(int pixel_size, bool dark) {
  // The editor takes the last entry of the shared list, which has to stay the indented source
  // code: this function marks its sample as indented whatever the entry's own flag says.
  const TerminalText& code = terminal_texts().back();
  QFont font("DejaVu Sans Mono");
  font.setPixelSize(pixel_size);
  const QFontMetricsF metrics(font);
  const QStringList lines = code.text.split('\n');
  const double step = metrics.height() * 1.35;
  // The width is 64 monospace characters plus 20 pixels on either side. The longest line of the
  // code has 55 characters, so it fits; a line much beyond 64 would be cut off at the right edge.
  QImage image(int(metrics.horizontalAdvance(QString(64, 'x'))) + 40, int(step * lines.size()) + 40,
               QImage::Format_RGB32);
  image.fill(dark ? QColor("#1e1e1e") : QColor("#fbfbfb"));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font);
  // The band covers the third row (index 2) and is painted before the text, because a later fill
  // would hide the letters.
  painter.fillRect(QRectF(0, 20 + step * 2, image.width(), step),
                   dark ? QColor("#2a2d2e") : QColor("#eef3fb"));
  const QStringList keywords = {"def", "for", "in", "if", "and", "return", "const"};
  for (int i = 0; i < lines.size(); ++i) {
    double x = 20;
    // drawText places text by its baseline, so the font's height is centred in the taller row
    // first and the ascent is then added to get from the top of the letters to the baseline.
    const double baseline = 20 + step * i + (step - metrics.height()) / 2 + metrics.ascent();
    const QString& line = lines[i];
    int at = 0;
    // Each pass cuts one piece off the line, draws it in one colour and moves on. Every branch has
    // to leave `end` beyond `at`, or the loop would not finish.
    while (at < line.size()) {
      int end = at;
      QColor ink = dark ? QColor("#d4d4d4") : QColor("#1f1f1f");
      // This test sees only the start of a piece. Slashes inside a string are already swallowed by
      // the string branch, while a real comment takes the rest of the line, quotes and keywords
      // included.
      if (line.mid(at).startsWith("//")) {
        end = line.size();
        ink = dark ? QColor("#6a9955") : QColor("#008000");
      } else if (line[at] == '"') {
        // The piece includes both quotes: in the console.log line the string opens at index 14 and
        // closes at 37, so `end` becomes 38. Without a closing quote indexOf gives -1, `end`
        // becomes 0, and the check below extends the string to the end of the line.
        end = line.indexOf('"', at + 1) + 1;
        if (end <= at) end = line.size();
        ink = dark ? QColor("#ce9178") : QColor("#a31515");
      } else if (line[at].isLetter()) {
        while (end < line.size() && (line[end].isLetterOrNumber() || line[end] == '_')) ++end;
        // Only a complete word is compared, so a keyword that is merely part of a longer
        // identifier keeps the plain colour. Underscores and digits count as part of the word,
        // which keeps PRIORITY_LOW in one piece.
        if (keywords.contains(line.mid(at, end - at)))
          ink = dark ? QColor("#569cd6") : QColor("#0000ff");
      } else {
        // Spaces, digits and punctuation go one character at a time in the plain colour; the 10 in
        // limit=10 is drawn as two pieces. Spaces must pass through here too, since their advance
        // is what produces the indentation.
        end = at + 1;
      }
      const QString piece = line.mid(at, end - at);
      painter.setPen(ink);
      painter.drawText(QPointF(x, baseline), piece);
      x += metrics.horizontalAdvance(piece);
      at = end;
    }
  }
  painter.end();
  Sample sample;
  sample.name = QString("editor-%1px-%2").arg(pixel_size).arg(dark ? "dark" : "light");
  sample.image = image;
  sample.text = code.text;
  sample.kind = "editor";
  sample.indented = true;
  return sample;
}

// One text in one language. The first line is drawn as the heading; `name` becomes both the
// sample's kind and the start of its name, and `language` is handed on as the sample's languages.
struct Page {
  const char* language;
  const char* name;
  QStringList lines;
};

const Page kPages[] = {
    {"deu",
     "german",
     {"ÜBERSICHT DER ÄNDERUNGEN",
      "Diese Version ändert die Größe der Vorschau für große Bildschirme.",
      "Außerdem gibt es eine neue Übersicht für Käufer und Händler in Österreich.",
      "Die Prüfung der Dateien läuft jetzt schneller, auch für ältere Geräte.",
      "Grüße aus München und vielen Dank für Ihre Rückmeldung!"}},
    {"fra",
     "french",
     {"Nouveautés de la version", "Cette mise à jour améliore la qualité des résumés générés.",
      "Les paramètres sont conservés après le redémarrage de l’application.",
      "Vous pouvez désormais choisir où enregistrer vos captures d’écran.",
      "Merci à tous les bénévoles qui ont participé à la traduction française."}},
    {"spa",
     "spanish",
     {"Novedades de la versión", "Esta actualización mejora la búsqueda en el historial.",
      "¿Quieres cambiar el idioma? Ábrelo en la configuración de la aplicación.",
      "La señal de conexión se muestra también cuando el equipo está en reposo.",
      "Gracias por tu opinión: pronto añadiremos más funciones útiles."}},
};

// The scale enlarges the fonts and the padding together, so scale 2 shows the same layout with
// twice the pixels. The sample's name keeps the unscaled size next to the scale.
Sample page(const Page& page, int pixel_size, bool dark, int scale) {
  QFont body("Liberation Sans");
  body.setPixelSize(pixel_size * scale);
  QFont heading = body;
  // Multiplying before dividing matters in integer arithmetic: 13 * 1 * 13 / 10 gives 16, whereas
  // 13 / 10 taken first would be 1 and the heading no larger than the body.
  heading.setPixelSize(pixel_size * scale * 13 / 10);
  heading.setBold(true);
  double width = 0;
  for (int i = 0; i < page.lines.size(); ++i) {
    // Each line is measured in the font it will be drawn with, because a short bold heading may
    // still be wider than a body line.
    width =
        std::max(width, QFontMetricsF(i == 0 ? heading : body).horizontalAdvance(page.lines[i]));
  }
  // All rows use the heading's height, and below its ascent, so the baselines stay evenly spaced
  // although the first line is larger than the others.
  const double step = QFontMetricsF(heading).height() * 1.5;
  const int pad = 16 * scale;
  QImage image(int(width) + 2 * pad, int(step * page.lines.size()) + 2 * pad, QImage::Format_RGB32);
  image.fill(dark ? QColor("#202124") : QColor("#ffffff"));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(dark ? QColor("#e8eaed") : QColor("#202124"));
  for (int i = 0; i < page.lines.size(); ++i) {
    painter.setFont(i == 0 ? heading : body);
    painter.drawText(QPointF(pad, pad + step * i + QFontMetricsF(heading).ascent()), page.lines[i]);
  }
  painter.end();
  Sample sample;
  sample.name = QString("%1-%2px-%3x-%4")
                    .arg(page.name)
                    .arg(pixel_size)
                    .arg(scale)
                    .arg(dark ? "dark" : "light");
  sample.image = image;
  sample.text = page.lines.join('\n');
  sample.scale = scale;
  sample.kind = page.name;
  sample.languages = page.language;
  return sample;
}

// Turns text into a black and white picture of a code, one pixel per matrix cell. The image takes
// its size from the matrix, not from the requested width and height, so a code the writer makes
// larger is not cut.
QImage code_image(ZXing::BarcodeFormat format, const std::string& text, int width, int height) {
  const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(format)
                                      .setMargin(format == ZXing::BarcodeFormat::QRCode ? 2 : 10)
                                      .encode(text, width, height);
  QImage image(matrix.width(), matrix.height(), QImage::Format_RGB32);
  for (int y = 0; y < matrix.height(); ++y) {
    for (int x = 0; x < matrix.width(); ++x) {
      image.setPixel(x, y, matrix.get(x, y) ? 0xff000000 : 0xffffffff);
    }
  }
  return image;
}

// A slide: a title, a line of text and a code beside it.
Sample slide(const char* name, const QString& title, const QString& line,
             ZXing::BarcodeFormat format, const std::string& content, bool dark) {
  QFont big("DejaVu Sans");
  big.setPixelSize(30);
  big.setBold(true);
  QFont body("DejaVu Sans");
  body.setPixelSize(18);
  const bool qr = format == ZXing::BarcodeFormat::QRCode;
  // The sizes are chosen to fit the slide. With its white border a 300 pixel wide barcode ends at
  // x = 790 of 820, and a 180 pixel high QR code at y = 310 of 320.
  const QImage code = code_image(format, content, qr ? 180 : 300, qr ? 180 : 110);
  QImage image(820, 320, QImage::Format_RGB32);
  image.fill(dark ? QColor("#14213d") : QColor("#f7f7f2"));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(dark ? QColor("#ffffff") : QColor("#1b1b1b"));
  painter.setFont(big);
  painter.drawText(QPointF(40, 70), title);
  painter.setFont(body);
  // The text starts at x = 40 and the white patch at 470, so a line has 430 pixels. The patch and
  // code are painted later and would cover anything longer.
  painter.drawText(QPointF(40, 120), line);
  // Codes keep a light quiet zone on dark slides, as printed and shown ones do.
  painter.fillRect(QRect(470, 110, code.width() + 20, code.height() + 20), Qt::white);
  painter.drawImage(QPoint(480, 120), code);
  painter.end();
  Sample sample;
  sample.name = QString("slide-%1-%2").arg(name).arg(dark ? "dark" : "light");
  sample.image = image;
  // The content of the code is expected as the last line of text although it is not drawn as
  // letters; it is also listed on its own in `codes`.
  sample.text = title + "\n" + line + "\n" + QString::fromStdString(content);
  sample.kind = "codes";
  sample.codes = {QString::fromStdString(content)};
  return sample;
}

// A selection across nearly the whole width of a 1920-pixel display: a window's title bar and
// menu across the top, a page of text and a dark side panel that touches the bar.
Sample wide_screen(int pixel_size, bool dark_panel) {
  const QStringList menu = {"File", "Edit", "View", "History", "Bookmarks", "Help"};
  const QStringList page = {
      "Release notes for the spring update",
      "Recognition now keeps every row of a terminal listing together, so a table",
      "copied from a shell comes back with its columns in place. Codes in the area",
      "are read as well: a link on a slide or the network name on a router's label.",
  };
  const QStringList panel = {"Related articles", "Choosing recognition languages",
                             "Copying from terminals"};
  QFont font("Liberation Sans");
  font.setPixelSize(pixel_size);
  const QFontMetricsF metrics(font);
  const double step = metrics.height() * 1.6;
  QImage image(1900, 700, QImage::Format_RGB32);
  image.fill(QColor("#ffffff"));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(font);
  const QColor bar = dark_panel ? QColor("#2b2b2b") : QColor("#dddddd");
  painter.fillRect(QRect(0, 0, image.width(), 44), bar);
  painter.setPen(dark_panel ? QColor("#f0f0f0") : QColor("#202020"));
  double x = 24;
  for (const QString& item : menu) {
    painter.drawText(QPointF(x, 22 + metrics.ascent() / 2), item);
    x += metrics.horizontalAdvance(item) + 28;
  }
  // The page's ground stays white in both variants, so its ink is set back to dark after the menu,
  // which may have been drawn in light ink.
  painter.setPen(QColor("#202124"));
  for (int i = 0; i < page.size(); ++i) {
    painter.drawText(QPointF(60, 110 + step * i), page[i]);
  }
  // The panel starts at x = 1340 and is painted after the page, so page lines starting at x = 60
  // must end before it.
  const int panel_left = image.width() - 560;
  painter.fillRect(QRect(panel_left, 44, 560, image.height() - 44),
                   dark_panel ? QColor("#1f1f23") : QColor("#f1f3f4"));
  painter.setPen(dark_panel ? QColor("#e8eaed") : QColor("#202124"));
  // With four page lines the panel's first baseline lies five steps below the page's first,
  // leaving one row empty. No panel line shares a row with the page, so reading from top to bottom
  // gives the order of the expected text.
  const double panel_top = 110 + step * (page.size() + 1);
  for (int i = 0; i < panel.size(); ++i) {
    painter.drawText(QPointF(panel_left + 40, panel_top + step * i), panel[i]);
  }
  painter.end();
  Sample sample;
  sample.name = QString("wide-%1px-%2").arg(pixel_size).arg(dark_panel ? "dark-panel" : "light");
  sample.image = image;
  sample.text = menu.join(' ') + "\n" + page.join('\n') + "\n" + panel.join('\n');
  sample.kind = "wide";
  return sample;
}

// A web page's table with narrow columns (a rank, games played, points) between wide ones, which
// the engine's layout pass takes for vertical text.
Sample narrow_table(int pixel_size, bool dark) {
  const QList<QStringList> rows = {{"Rank", "Team", "Played", "Points", "Last five"},
                                   {"1", "Northwind", "9", "21", "won"},
                                   {"2", "Contoso", "9", "19", "won"},
                                   {"3", "Fabrikam", "8", "16", "drawn"},
                                   {"4", "Tailspin", "9", "12", "lost"},
                                   {"5", "Litware", "8", "7", "lost"}};
  // Left edges of the cells, indexed by the cell's position in its row. A row may hold at most
  // five cells unless an edge is added here.
  const int columns[] = {20, 90, 260, 340, 420};
  const int step = pixel_size * 2;
  // The first baseline is at y = 30 and one step remains below the last: at 13 pixels the image is
  // 186 high and the last baseline at 160.
  QImage image(540, 30 + int(rows.size()) * step, QImage::Format_RGB32);
  image.fill(dark ? QColor("#1e1e1e") : QColor("#ffffff"));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QFont font("Liberation Sans");
  font.setPixelSize(pixel_size);
  painter.setPen(dark ? QColor("#e6e6e6") : QColor("#202124"));
  QStringList lines;
  for (int r = 0; r < rows.size(); ++r) {
    font.setBold(r == 0);
    painter.setFont(font);
    for (int c = 0; c < rows[r].size(); ++c) {
      painter.drawText(QPointF(columns[c], 30 + r * step), rows[r][c]);
    }
    // The expected text separates cells by a single space whatever the gap on screen, for example
    // "1 Northwind 9 21 won".
    lines << rows[r].join(' ');
  }
  painter.end();
  Sample sample;
  sample.name = QString("tables-%1px-%2").arg(pixel_size).arg(dark ? "dark" : "light");
  sample.image = image;
  sample.text = lines.join('\n');
  sample.kind = "tables";
  return sample;
}

}  // namespace

std::vector<Sample> render_more() {
  std::vector<Sample> samples;
  for (int size : {13, 15}) {
    samples.push_back(editor(size, size == 13));
  }
  for (int size : {12, 14}) {
    samples.push_back(wide_screen(size, true));
    samples.push_back(wide_screen(size, false));
  }
  for (int size : {13, 15}) {
    samples.push_back(narrow_table(size, size == 15));
    samples.push_back(narrow_table(size, size == 13));
  }
  // The counter varies size and ground together. German comes out at 13 px light and 14 px dark,
  // French at 15 and 16, Spanish at 13 and 14 again. As each page takes two steps, scale 1 is
  // light and scale 2 dark throughout.
  int variant = 0;
  for (const Page& p : kPages) {
    for (int scale : {1, 2}) {
      samples.push_back(page(p, 13 + variant % 4, variant % 2 == 1, scale));
      ++variant;
    }
  }
  using ZXing::BarcodeFormat;
  samples.push_back(slide("qr-link", "Join the workshop", "Scan for the agenda and the slides",
                          BarcodeFormat::QRCode, "https://example.com/workshop?id=2027", false));
  samples.push_back(slide("qr-wifi", "Guest network", "Point your camera at the code",
                          BarcodeFormat::QRCode, "WIFI:S:Guests;T:WPA;P:pink-Meadow4;;", true));
  // The last digit of an EAN-13 number is a check digit: here the weighted sum of the first twelve
  // is 20 + 3 * 23 = 89, and 1 brings it to 90. Another number needs its own matching digit.
  samples.push_back(slide("ean13", "Order number", "Printed on every box", BarcodeFormat::EAN13,
                          "4006381333931", false));
  // Code 128 can carry letters and hyphens, which EAN-13, limited to digits, cannot.
  samples.push_back(slide("code128", "Your ticket", "Show this at the entrance",
                          BarcodeFormat::Code128, "TKT-2027-00042", true));
  return samples;
}

}  // namespace vantu::bench
