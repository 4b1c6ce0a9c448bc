// The vantu-ocr program itself, with the real engine: failures and their messages, an image
// without text, rendered text in light and dark themes, and a multi-page file.
#define ZX_USE_UTF8
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Text rendering needs a GUI application object (fonts); the tests run on the offscreen platform.
class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Qt reads this variable while the application object is constructed, so it must be set before
    // that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps references to argc and argv for its whole life, so they must outlast
    // this method.
    static int argc = 1;
    static char name[] = "vantu_ocr_test";
    static char* argv[] = {name, nullptr};
    m_app = std::make_unique<QGuiApplication>(argc, argv);
  }
  // Destroys the application while the test program is still running, not during the destruction
  // of static objects.
  void TearDown() override { m_app.reset(); }

 private:
  std::unique_ptr<QGuiApplication> m_app;
};
// Registered during static initialisation, and so ahead of the test run. GoogleTest takes
// ownership of the environment; nothing here may delete it.
const auto* const kGui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

struct Result {
  // Stays apart from the tool's own statuses, 0 and 2; run_tool also gives it for a crash.
  int status = -1;
  QByteArray out;
  QByteArray err;
};

// Runs the tool as the app runs it: one thread for the engine (OMP_THREAD_LIMIT=1). Its OpenMP
// threads would otherwise spin-wait for each other on a machine busy with other tests, and a
// reading of a second would take a minute.
Result run_tool(const QStringList& args, const QString& tessdata = {}) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("OMP_THREAD_LIMIT", "1");
  if (!tessdata.isEmpty()) env.insert("TESSDATA_PREFIX", tessdata);
  process.setProcessEnvironment(env);
  process.start(VANTU_BIN_DIR "/vantu-ocr", args);
  EXPECT_TRUE(process.waitForFinished(60000));
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          process.readAllStandardOutput(), process.readAllStandardError()};
}

struct Theme {
  QColor ground;
  QColor text;
};

// Draws the lines one below the other and records where each one lies, in fractions of the image.
QImage render(const QStringList& lines, int pixel_size, Theme theme, std::vector<QRectF>& where) {
  QFont font("DejaVu Sans");
  font.setPixelSize(pixel_size);
  const QFontMetrics metrics(font);
  const int margin = pixel_size;
  int width = 0;
  for (const auto& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
  // One and a half font heights from line to line leave half a height of empty ground between
  // them.
  const int step = metrics.height() * 3 / 2;
  QImage image(width + 2 * margin, step * lines.size() + 2 * margin, QImage::Format_RGB32);
  image.fill(theme.ground);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(theme.text);
  for (int i = 0; i < lines.size(); ++i) {
    // The recorded rectangle is the advance width by the full font height, not the inked area, so
    // comparisons with a recognised box need some tolerance.
    const QRect rect(margin, margin + i * step, metrics.horizontalAdvance(lines[i]),
                     metrics.height());
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
    where.emplace_back(double(rect.x()) / image.width(), double(rect.y()) / image.height(),
                       double(rect.width()) / image.width(),
                       double(rect.height()) / image.height());
  }
  return image;
}

TEST(VantuOcr, FailsWithUsageOrCannotReadImage) {
  QTemporaryDir dir;
  const QString text_file = dir.filePath("notes.txt");
  const QString empty_file = dir.filePath("empty.png");
  {
    QFile file(text_file);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("just some text, not an image\n");
  }
  ASSERT_TRUE(QFile(empty_file).open(QIODevice::WriteOnly));
  struct Case {
    QStringList args;
    const char* err;
  };
  const Case cases[] = {
      {{}, "usage: vantu-ocr [--languages eng+deu] <image.png>\n"},
      {{empty_file, empty_file}, "usage: vantu-ocr [--languages eng+deu] <image.png>\n"},
      {{dir.filePath("missing.png")}, "cannot read image\n"},
      {{text_file}, "cannot read image\n"},
      {{empty_file}, "cannot read image\n"},
      {{dir.path()}, "cannot read image\n"},
  };
  for (const auto& c : cases) {
    const Result result = run_tool(c.args);
    EXPECT_EQ(result.status, 2) << c.args.join(' ').toStdString();
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
}

TEST(VantuOcr, ReportsTheEnginesOwnErrorOnOneLine) {
  QTemporaryDir dir;
  const QString image = dir.filePath("blank.png");
  QImage blank(64, 32, QImage::Format_RGB32);
  blank.fill(Qt::white);
  ASSERT_TRUE(blank.save(image));
  // An existing but empty directory makes loading the language fail. The image itself is valid,
  // because decoding comes before the engine's start and would otherwise fail first.
  const QString no_language_data = dir.filePath("tessdata");
  ASSERT_TRUE(QDir().mkpath(no_language_data));

  const Result result = run_tool({image}, no_language_data);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(result.err.startsWith("vision failed: ")) << result.err.toStdString();
  // The fallback message does not contain "eng", so a match shows that the engine's captured
  // report got through.
  EXPECT_TRUE(result.err.contains("eng")) << result.err.toStdString();
  // The one line feed is the one that ends the message; those inside the engine's report must have
  // been joined away.
  EXPECT_EQ(result.err.count('\n'), 1);
  EXPECT_TRUE(result.err.endsWith('\n'));
}

TEST(VantuOcr, ImageWithoutTextGivesNoLines) {
  QTemporaryDir dir;
  const QString image = dir.filePath("blank.png");
  QImage blank(320, 120, QImage::Format_RGB32);
  blank.fill(QColor("#2b2b2b"));
  ASSERT_TRUE(blank.save(image));
  const Result result = run_tool({image});
  EXPECT_EQ(result.status, 0);
  // Finding no text is a success with an empty list, not a failure.
  EXPECT_EQ(result.out, R"({"lines":[]})");
  EXPECT_EQ(result.err, "");
}

TEST(VantuOcr, RecognisesRenderedScreenText) {
  const QStringList lines = {"Quarterly report 2024", "Revenue grew by 12 percent"};
  struct Case {
    const char* name;
    int pixel_size;
    Theme theme;
  };
  const Case cases[] = {
      {"small dark text on white", 13, {Qt::white, QColor("#202020")}},
      {"light text on a dark ground", 14, {QColor("#1e1e1e"), QColor("#e0e0e0")}},
      {"white text on blue at 2x", 28, {QColor("#0b5cad"), Qt::white}},
  };
  // The positions and the directory are new in each round; render appends to the vector, so a
  // shared one would still hold the earlier case's rectangles at the front.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    std::vector<QRectF> where;
    const QString image = dir.filePath("text.png");
    // Screen crops arrive as RGBA files; the others are plain RGB.
    const QImage::Format format =
        c.theme.ground == Qt::white ? QImage::Format_RGB32 : QImage::Format_ARGB32;
    ASSERT_TRUE(render(lines, c.pixel_size, c.theme, where).convertToFormat(format).save(image));

    const Result result = run_tool({image});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(result.out.endsWith('}'));
    const QJsonArray got = QJsonDocument::fromJson(result.out)["lines"].toArray();
    // The message shows the tool's whole output when lines were split, merged or lost; the loop
    // below needs matching counts.
    ASSERT_EQ(got.size(), lines.size()) << result.out.toStdString();
    for (int i = 0; i < lines.size(); ++i) {
      const QJsonObject line = got[i].toObject();
      const QJsonObject box = line["box"].toObject();
      EXPECT_EQ(line["text"].toString(), lines[i]);
      EXPECT_NEAR(box["x"].toDouble(), where[i].x(), 0.03);
      // Compares the vertical centres, because the recognised box follows the letters while the
      // recorded rectangle has the full font height, so their tops may differ.
      EXPECT_NEAR(box["y"].toDouble() + box["h"].toDouble() / 2, where[i].center().y(), 0.05);
      EXPECT_NEAR(box["w"].toDouble(), where[i].width(), 0.05);
      EXPECT_GT(line["confidence"].toDouble(), 0.5);
      EXPECT_LE(line["confidence"].toDouble(), 1.0);
    }
  }
}

TEST(VantuOcr, ReadsInterfaceTextWithoutItsFurniture) {
  // A settings pane at 1x: a checkbox row, a bulleted row and a filled default button.
  QFont font("DejaVu Sans");
  font.setPixelSize(13);
  QImage image(320, 110, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setFont(font);
  painter.setPen(QColor("#1d1d1f"));
  // The half-pixel offsets make the one-pixel outline fill whole pixels: a stroke centred on 10.5
  // covers 10 to 11. The frame stays sharp, like a real checkbox.
  painter.drawRoundedRect(QRectF(10.5, 11.5, 11, 11), 2, 2);
  // The point is the left end of the baseline, not the top-left corner as with a rectangle.
  painter.drawText(QPointF(32, 22), "Launch at login");
  painter.drawText(QPointF(10, 52), "\u2022 Install the model");
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor("#0a64d6"));
  painter.drawRoundedRect(QRectF(180, 70, 110, 28), 6, 6);
  painter.setPen(Qt::white);
  painter.drawText(QPointF(192, 89), "Save changes");
  // The painter must be finished with the image before the file is saved.
  painter.end();
  QTemporaryDir dir;
  const QString file = dir.filePath("pane.png");
  ASSERT_TRUE(image.save(file));

  const Result result = run_tool({file});
  EXPECT_EQ(result.status, 0);
  QStringList texts;
  for (const auto& line : QJsonDocument::fromJson(result.out)["lines"].toArray()) {
    texts << line.toObject()["text"].toString();
  }
  // The checkbox leaves no trace in its line, the bullet survives as a character, and the button's
  // white text is read although the rest of the pane is dark on light.
  EXPECT_EQ(texts, QStringList({"Launch at login", "\u2022 Install the model", "Save changes"}));
}

TEST(VantuOcr, KeepsEachBulletWithItsItem) {
  // A page drawn by Chromium at 16 px (tests/fixtures/release_checklist.html): the bullets stand
  // apart from their text, and the last item has no descenders.
  const Result result = run_tool({VANTU_SOURCE_DIR "/tests/fixtures/release_checklist.png"});
  EXPECT_EQ(result.status, 0);
  QStringList texts;
  for (const auto& line : QJsonDocument::fromJson(result.out)["lines"].toArray()) {
    texts << line.toObject()["text"].toString();
  }
  // The lines are expected as they appear on the page: the word broken at "Fri-" is not joined
  // again. A bullet cut off from its item would show up as a line of its own and change the list.
  EXPECT_EQ(texts, QStringList({"Release checklist", "We agreed to ship the new version on Fri-",
                                "day morning and to review the results", "together.",
                                "\u2022 Write the changelog", "\u2022 Tag the release",
                                "\u2022 Publish the *notes* on the website",
                                "Questions go to the release channel.", "Page 2"}));
}

QStringList texts_of(const Result& result) {
  QStringList texts;
  for (const auto& line : QJsonDocument::fromJson(result.out)["lines"].toArray()) {
    texts << line.toObject()["text"].toString();
  }
  return texts;
}

TEST(VantuOcr, ReadsMonospaceRowsWholeOnTheirGrid) {
  // A terminal listing: its columns are runs of blanks, its permission strings start with a
  // small l, its hashes hold ones and zeros.
  const QStringList lines = {"lrwxrwxrwx  1 anna anna   23 Mar 12 09:40 config",
                             "-rw-r--r--  1 anna anna 3771 Jan  6  2024 .bashrc",
                             "4f2a9c1 0b7e3d2 PRIORITY_LOW", "    return counts[:limit]"};
  QFont font("DejaVu Sans Mono");
  font.setPixelSize(15);
  const QFontMetrics metrics(font);
  QImage image(metrics.horizontalAdvance(lines[0]) + 40, metrics.height() * 6,
               QImage::Format_RGB32);
  image.fill(QColor("#1e1e1e"));
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(QColor("#d4d4d4"));
  for (int i = 0; i < lines.size(); ++i) {
    painter.drawText(QPointF(20, 20 + metrics.ascent() + i * metrics.height() * 1.2), lines[i]);
  }
  painter.end();
  QTemporaryDir dir;
  ASSERT_TRUE(image.save(dir.filePath("terminal.png")));
  const Result result = run_tool({dir.filePath("terminal.png")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(texts_of(result).join('\n').toStdString(), lines.join('\n').toStdString());
}

TEST(VantuOcr, ReadsASelectionAsWideAsTheDisplay) {
  // Nearly the whole width of a 1920-pixel display: a window's dark title bar across the top and
  // a dark side panel that touches it, a grey menu bar in the page, and the page's text. The bar
  // and the panel make one dark shape of no simple outline; a narrower selection holds only one
  // of them.
  QFont font("Liberation Sans");
  font.setPixelSize(13);
  QImage image(1900, 420, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.fillRect(QRect(0, 0, 1900, 40), QColor("#2b2b2b"));
  painter.fillRect(QRect(1340, 40, 560, 380), QColor("#1f1f23"));
  painter.fillRect(QRect(0, 40, 1340, 40), QColor("#e1e1e1"));
  painter.setPen(QColor("#f0f0f0"));
  painter.drawText(QPointF(24, 26), "Release notes - Browser");
  painter.drawText(QPointF(1380, 160), "Related articles");
  painter.drawText(QPointF(1380, 190), "Copying from terminals");
  painter.setPen(QColor("#202124"));
  painter.drawText(QPointF(24, 66), "File   Edit   View   History");
  painter.drawText(QPointF(60, 130),
                   "Recognition now keeps every row of a terminal listing together.");
  painter.drawText(QPointF(60, 160), "Codes in the area are read as well.");
  painter.end();
  QTemporaryDir dir;
  ASSERT_TRUE(image.save(dir.filePath("wide.png")));
  const Result result = run_tool({dir.filePath("wide.png")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(texts_of(result).join('\n').toStdString(),
            "Release notes - Browser\nFile Edit View History\n"
            "Recognition now keeps every row of a terminal listing together.\n"
            "Codes in the area are read as well.\nRelated articles\nCopying from terminals");
}

TEST(VantuOcr, ReadsTheNarrowColumnsOfATableRowByRow) {
  // A league table as a web page draws it: the rank and the games played are columns one digit
  // wide, which the layout pass takes for vertical text.
  const QList<QStringList> rows = {{"Rank", "Team", "Played", "Points"},
                                   {"1", "Northwind", "9", "21"},
                                   {"2", "Contoso", "9", "19"},
                                   {"3", "Fabrikam", "8", "16"},
                                   {"4", "Tailspin", "9", "12"}};
  const int columns[] = {20, 90, 260, 340};
  QStringList expected;
  for (const auto& row : rows) expected << row;
  QTemporaryDir dir;
  for (const int pixel_size : {14, 15}) {
    const int step = pixel_size * 2;
    QImage image(440, 40 + int(rows.size()) * step, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font("Liberation Sans");
    font.setPixelSize(pixel_size);
    painter.setFont(font);
    painter.setPen(QColor("#202124"));
    for (int r = 0; r < rows.size(); ++r) {
      for (int c = 0; c < 4; ++c) painter.drawText(QPointF(columns[c], 30 + r * step), rows[r][c]);
    }
    painter.end();
    const QString file = dir.filePath(QString("table-%1.png").arg(pixel_size));
    ASSERT_TRUE(image.save(file));
    const Result result = run_tool({file});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(texts_of(result).join('\n').toStdString(), expected.join('\n').toStdString())
        << pixel_size << " px";
  }
}

TEST(VantuOcr, ReadsNoWordIntoInterfaceIcons) {
  // The icon theme's own check mark, emblem and arrows at 16 pixels beside 13 and 16 pixel text,
  // in both themes: before an item, after it at the row's end.
  const QString icons = "/usr/share/icons/Adwaita/64x64/";
  const QImage check(icons + "actions/object-select-symbolic.symbolic.png");
  const QImage next(icons + "actions/go-next-symbolic.symbolic.png");
  const QImage emblem(icons + "emblems/emblem-ok-symbolic.symbolic.png");
  const QImage down(icons + "actions/go-down-symbolic.symbolic.png");
  ASSERT_FALSE(check.isNull() || next.isNull() || emblem.isNull() || down.isNull())
      << "the Adwaita icon theme is missing (scripts/setup installs it)";
  const QStringList items = {"Saved to the timeline", "Open the settings", "Model verified",
                             "Recognition languages"};
  QTemporaryDir dir;
  for (const int pixel_size : {13, 16}) {
    for (const bool dark : {false, true}) {
      QImage image(420, 150, QImage::Format_RGB32);
      image.fill(dark ? QColor("#242424") : Qt::white);
      QPainter painter(&image);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      QFont font("DejaVu Sans");
      font.setPixelSize(pixel_size);
      painter.setFont(font);
      painter.setPen(dark ? QColor("#eeeeee") : QColor("#1d1d1f"));
      const auto icon = [&](const QImage& source, int x, int y) {
        QImage small = source.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (dark) small.invertPixels(QImage::InvertRgb);
        painter.drawImage(x, y, small);
      };
      icon(check, 16, 14);
      painter.drawText(QPointF(44, 28), items[0]);
      painter.drawText(QPointF(16, 62), items[1]);
      icon(next, 380, 48);
      icon(emblem, 16, 82);
      painter.drawText(QPointF(44, 96), items[2]);
      painter.drawText(QPointF(16, 130), items[3]);
      icon(down, 380, 116);
      painter.end();
      const QString file = dir.filePath(QString("icons-%1-%2.png").arg(pixel_size).arg(dark));
      ASSERT_TRUE(image.save(file));
      const Result result = run_tool({file});
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(texts_of(result), items) << pixel_size << " px, dark " << dark;
    }
  }
}

TEST(VantuOcr, GivesEachCodeAsALine) {
  const std::string link = "https://example.com/tickets?id=0042";
  const ZXing::BitMatrix matrix =
      ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(2).encode(link, 160, 160);
  QImage image(420, 220, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int y = 0; y < matrix.height(); ++y) {
    for (int x = 0; x < matrix.width(); ++x) {
      if (matrix.get(x, y)) image.setPixel(240 + x, 30 + y, 0xff000000);
    }
  }
  QPainter painter(&image);
  QFont font("DejaVu Sans");
  font.setPixelSize(18);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QPointF(20, 100), "Your ticket");
  painter.end();
  QTemporaryDir dir;
  ASSERT_TRUE(image.save(dir.filePath("slide.png")));
  const Result result = run_tool({dir.filePath("slide.png")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(texts_of(result), QStringList({"Your ticket", QString::fromStdString(link)}));
  const QJsonObject box = QJsonDocument::fromJson(result.out)["lines"][1]["box"].toObject();
  EXPECT_NEAR(box["x"].toDouble(), 240.0 / 420, 0.03);
  EXPECT_NEAR(box["w"].toDouble(), 160.0 / 420, 0.05);
}

TEST(VantuOcr, ReadsGermanWithItsPack) {
  QTemporaryDir dir;
  std::vector<QRectF> where;
  const QString line = "Die Größe ändert sich für ältere Geräte";
  ASSERT_TRUE(render({line}, 16, {Qt::white, Qt::black}, where).save(dir.filePath("de.png")));
  const Result result = run_tool({"--languages", "deu", dir.filePath("de.png")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(texts_of(result), QStringList({line}));
}

TEST(VantuOcr, ReadsTheFirstImageOfAMultiPageFile) {
  QTemporaryDir dir;
  const QString tiff = dir.filePath("pages.tif");
  // The first page creates the file; the mode then changes to appending, or the second page would
  // replace the first.
  const char* mode = "w";
  for (const char* text : {"First page", "Second page"}) {
    std::vector<QRectF> where;
    const QString png = dir.filePath(QString(text) + ".png");
    ASSERT_TRUE(render({text}, 24, {Qt::white, Qt::black}, where).save(png));
    // The PNG carries the page from Qt's image type to Leptonica's, which writes the TIFF.
    PIX* page = pixRead(png.toLocal8Bit().constData());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(pixWriteTiff(tiff.toLocal8Bit().constData(), page, IFF_TIFF_ZIP, mode), 0);
    pixDestroy(&page);
    mode = "a";
  }
  const Result result = run_tool({tiff});
  EXPECT_EQ(result.status, 0);
  const QJsonArray got = QJsonDocument::fromJson(result.out)["lines"].toArray();
  // A second line here would mean that the other page was read as well.
  ASSERT_EQ(got.size(), 1) << result.out.toStdString();
  EXPECT_EQ(got[0].toObject()["text"].toString(), "First page");
}

}  // namespace
