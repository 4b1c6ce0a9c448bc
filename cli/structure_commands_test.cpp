// vantu-cli render and capture, run as the real program: a capture goes through the real
// recognition tool and the runner stand-in, on an image drawn here.
#include <gtest/gtest.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "core/base/json.h"
#include "core/llm/manifest.h"
#include "core/structure/renderers.h"
#include "core/structure/text_utils.h"
#include "core/structure/tree_json.h"
#include "tests/support/fake_model.h"
#include "tests/support/standin_runner.h"
#include "tests/support/test_files.h"
#include "tests/support/vantu_cli.h"
#include "tests/support/xdg_sandbox.h"

namespace vantu::cli {
namespace {

using structure::Format;

using testing::vantu_cli;

// GoogleTest builds a new fixture for each test, so the temporary directory and the sandbox start
// afresh every time. Only the Qt application is shared, because a process can hold just one.
class StructureCommands : public ::testing::Test {
 protected:
  // Drawing text with QPainter needs a QGuiApplication. Qt keeps references to argc and argv for
  // as long as the application lives, so they are static rather than locals that end with this
  // function.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "structure_commands_test";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) s_app = new QGuiApplication(argc, argv);
  }

  // A white screenshot with a heading, a sentence and a bullet list; or blank.
  QString draw(bool with_text) {
    QImage image(900, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (with_text) {
      QPainter painter(&image);
      painter.setPen(Qt::black);
      QFont font("DejaVu Sans");
      // Sizes are set in pixels, not points, so the drawn text does not change with the screen's
      // resolution setting.
      font.setPixelSize(34);
      font.setBold(true);
      painter.setFont(font);
      painter.drawText(30, 60, "Release checklist");
      font.setPixelSize(18);
      font.setBold(false);
      painter.setFont(font);
      painter.drawText(30, 120, "We agreed to ship the new version on Friday morning.");
      // The bullets start 20 pixels to the right of the sentence, and their baselines are 27
      // pixels apart, so they form an indented list of two lines.
      painter.drawText(50, 165, QString::fromUtf16(u"\u2022 Write the changelog"));
      painter.drawText(50, 192, QString::fromUtf16(u"\u2022 Tag the release"));
    }
    QString path = m_dir.filePath(with_text ? "text.png" : "blank.png");
    // EXPECT is used because the ASSERT macros return without a value, which does not compile in a
    // function that returns a string.
    EXPECT_TRUE(image.save(path));
    return path;
  }

  QString write(const QString& name, const QByteArray& content) {
    return testing::write_test_file(m_dir.filePath(name), content);
  }

  static inline QGuiApplication* s_app = nullptr;
  QTemporaryDir m_dir;
  testing::XdgSandbox m_sandbox;
};

TEST_F(StructureCommands, RenderPrintsEachFormatOfAStoredTree) {
  structure::Block list;
  list.type = structure::BlockType::List;
  list.ordered = true;
  // The lines carry their own markers, 3 and 4, and angle brackets. The renderings below must
  // number the items from 1 and escape the brackets only in HTML.
  for (const char* text : {"3. <first>", "4. second"}) {
    list.lines.push_back({0, text, text, {0.1, 0.1, 0.1, 0.02}});
  }
  // The same list twice, as two parts, shows how the renderings of several parts are joined.
  const std::vector<structure::CapturePart> parts = {{{list}, {}}, {{list}, {}}};
  const QString file = write("tree.json", structure::tree_json(parts).toUtf8());
  // The expected text is rendered in this process, so the loop checks that the command picks the
  // right format and adds just the final newline. Rich text is left to a check further down, since
  // the command prints its HTML and not its text.
  for (const auto& [name, format] : {std::pair{"plain", Format::Plain},
                                     {"markdown", Format::Markdown},
                                     {"visual", Format::Visual}}) {
    const auto result = vantu_cli({"render", file, "--format", name});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, structure::renderParts(parts, format).text + "\n") << name;
  }
  // Without --format the output is plain, with a blank line between the parts.
  EXPECT_EQ(vantu_cli({"render", file}).out, "1. <first>\n2. second\n\n1. <first>\n2. second\n");
  // Here the option comes before the file, which must be accepted too.
  EXPECT_EQ(vantu_cli({"render", "--format", "rich", file}).out,
            "<ol><li>&lt;first&gt;</li><li>second</li></ol>\n"
            "<ol><li>&lt;first&gt;</li><li>second</li></ol>\n");

  const auto bad_format = vantu_cli({"render", file, "--format", "pdf"});
  EXPECT_EQ(bad_format.status, 2);
  EXPECT_EQ(bad_format.err,
            "vantu-cli render: --format must be plain, rich, markdown or visual, not \"pdf\"\n"
            "usage: vantu-cli render FILE [--format plain|rich|markdown|visual]\n");

  // One part, as `capture --json` prints it, renders as a list of one.
  const QString one = write("one.json", QByteArray::fromStdString(json::dump(to_json(parts[0]))));
  EXPECT_EQ(vantu_cli({"render", one}).out, "1. <first>\n2. second\n");
}

TEST_F(StructureCommands, RenderNamesTheFileInEveryReadError) {
  // The first two cases fail on opening, the next two in the parser, and 42 parses but is no list.
  // The object without blocks is wrapped into a list of one before it is checked, hence
  // "parts[0]". The text of broken.json is 11 characters long, so its error is at column 12, where
  // the input ends.
  const struct {
    QString file;
    QString reason;  // the start of what follows "cannot read FILE: "
  } cases[] = {
      {m_dir.filePath("none.json"), "No such file or directory"},
      {m_dir.path(), "file to open is a directory"},
      {write("empty.json", ""), "parse error at line 1, column 1: syntax error"},
      {write("broken.json", "[{\"blocks\":"), "parse error at line 1, column 12: syntax error"},
      {write("number.json", "42"), "parts is not an array"},
      {write("no_blocks.json", "{\"meta\":{}}"), "parts[0].blocks is missing"},
      {write("deep.json", "[{\"blocks\":[],\"meta\":" + QByteArray(100000, '[') +
                              QByteArray(100000, ']') + "}]"),
       "nesting too deep: more than 512 levels of arrays and objects at byte 532"},
  };
  // The byte in the deep.json case follows from the limit. Its prefix is 21 bytes long and leaves
  // two levels open, the outer list and the object. The 510th bracket after it reaches level 512,
  // and the 511th, at byte 21 + 511 = 532, is one too many.
  for (const auto& c : cases) {
    const auto result = vantu_cli({"render", c.file});
    EXPECT_EQ(result.status, 1) << c.file.toStdString();
    EXPECT_TRUE(result.err.startsWith("cannot read " + c.file + ": " + c.reason))
        << result.err.toStdString();
    EXPECT_EQ(result.out, "");
  }
}

TEST_F(StructureCommands, RecogniseSaysWhichFileItCannotReadAndWhy) {
  // The reason for "not an image" is given only up to its colon, as more detail may follow. The
  // two checks below therefore look at the start and the end of the message.
  const struct {
    QString file;
    QString problem;
  } cases[] = {
      {m_dir.filePath("none.png"), "No such file or directory"},
      {m_dir.path(), "Is a directory"},
      {write("empty.png", ""), "the file is empty"},
      {write("notes.png", "shopping list\n"), "not an image: "},
  };
  for (const auto& c : cases) {
    const auto result = vantu_cli({"recognise", c.file});
    EXPECT_EQ(result.status, 1) << c.file.toStdString();
    // The tool's own message stays at the end.
    EXPECT_TRUE(result.err.startsWith("cannot read " + c.file + " (" + c.problem))
        << result.err.toStdString();
    EXPECT_TRUE(result.err.endsWith("). Text recognition failed: cannot read image\n"))
        << result.err.toStdString();
  }
}

TEST_F(StructureCommands, CaptureStructuresAnImageWithTheRunner) {
  const QString image = draw(true);
  // This has to run before the fake model is installed. The command asks for the model before it
  // reads the image, so this message is all that is printed.
  EXPECT_EQ(vantu_cli({"capture", image}).err, "The on-device model is not installed yet.\n");

  testing::install_fake_model();
  testing::StandinRunner runner;
  const auto markdown = vantu_cli({"capture", image, "--format", "markdown"});
  ASSERT_EQ(markdown.status, 0) << markdown.err.toStdString();
  // Markdown blocks are separated by a blank line, so the page should split into the heading, the
  // sentence and the list. The size is asserted because the indexes below rely on it.
  const QStringList blocks = markdown.out.trimmed().split("\n\n");
  ASSERT_EQ(blocks.size(), 3) << markdown.out.toStdString();
  EXPECT_TRUE(blocks[0].startsWith("#")) << blocks[0].toStdString();
  EXPECT_TRUE(blocks[0].contains("Release checklist")) << blocks[0].toStdString();
  EXPECT_TRUE(blocks[1].contains("Friday")) << blocks[1].toStdString();
  // Two bullets give a count of one: the first opens the block and has no line break before it.
  EXPECT_EQ(blocks[2].count("\n- "), 1) << blocks[2].toStdString();
  EXPECT_TRUE(blocks[2].contains("Tag the release")) << blocks[2].toStdString();

  const auto part = vantu_cli({"capture", image, "--json"});
  ASSERT_EQ(part.status, 0) << part.err.toStdString();
  // --json prints a single part as an object, and the added brackets make it the list that a tree
  // is.
  const auto parts = structure::parse_tree_json("[" + part.out + "]");
  EXPECT_EQ(parts[0].meta.os, "linux");
  EXPECT_EQ(parts[0].meta.modelId.toStdString(), llm::manifest().id);
  // Three blocks hold four lines, since the list has two.
  EXPECT_EQ(parts[0].meta.blockCount, 3);
  EXPECT_EQ(parts[0].meta.lineCount, 4);
}

TEST_F(StructureCommands, TheReadmeCaptureExampleReproduces) {
  // The README shows what `capture --format markdown` prints for a screenshot of a short page
  // drawn by Chromium; the screenshot is tests/fixtures/release_checklist.png.
  QFile readme(VANTU_SOURCE_DIR "/README.md");
  ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(readme.readAll());
  const QString intro = "this prints:\n\n```\n";
  const qsizetype start = text.indexOf(intro);
  ASSERT_GE(start, 0) << "the README's example is gone";
  // The search starts after the intro, which itself ends with the opening fence; from an earlier
  // position it would find that fence again. The text cut out keeps its last line break, which
  // matches the newline the command prints at the end.
  const qsizetype end = text.indexOf("```", start + intro.size());
  const QString shown = text.mid(start + intro.size(), end - start - intro.size());

  testing::install_fake_model();
  testing::StandinRunner runner;
  const QString screenshot = VANTU_SOURCE_DIR "/tests/fixtures/release_checklist.png";
  const auto result = vantu_cli({"capture", screenshot, "--format", "markdown", "--no-save"});
  ASSERT_EQ(result.status, 0) << result.err.toStdString();
  EXPECT_EQ(result.out, shown);
}

TEST_F(StructureCommands, CaptureReportsFailuresOnStandardError) {
  testing::install_fake_model();
  testing::StandinRunner runner;
  const auto blank = vantu_cli({"capture", draw(false)});
  EXPECT_EQ(blank.status, 1);
  EXPECT_EQ(blank.err, "No text found in this selection\n");

  // The runner is scripted with two replies: text that is not JSON, then a crash. The error
  // expected below comes from the second, so the first must lead to another call. Of the crash's
  // two stderr lines, only the last is reported.
  runner.set_script(json::parse(R"([{"stdout": "Sure! Here is the JSON."},
      {"stderr": "loading model\nout of memory\n", "exit": 1}])"));
  const auto failed = vantu_cli({"capture", draw(true)});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err,
            "Couldn't structure this capture. Nothing was copied.\n"
            "The model runtime stopped: out of memory\n");
}

TEST_F(StructureCommands, CaptureWithCleanSavesBothVersions) {
  testing::install_fake_model();
  testing::StandinRunner runner;
  const auto cleaned = vantu_cli({"capture", draw(true), "--clean", "tone"});
  ASSERT_EQ(cleaned.status, 0) << cleaned.err.toStdString();
  // The stand-in's synonym table turns "agreed" into "concurred"; the original keeps it.
  EXPECT_TRUE(cleaned.out.contains("concurred")) << cleaned.out.toStdString();
  EXPECT_TRUE(cleaned.err.contains("passage")) << cleaned.err.toStdString();
  // The sandbox's store starts empty, so the first capture saved gets id 1, which the commands
  // below rely on.
  EXPECT_TRUE(cleaned.err.endsWith("saved capture 1\n")) << cleaned.err.toStdString();
  const auto original = vantu_cli({"captures", "show", "1", "--version", "original"});
  EXPECT_TRUE(original.out.contains("agreed")) << original.out.toStdString();
  // With neither --version nor --format, show prints the cleaned version in the record's format,
  // which must equal what capture printed.
  EXPECT_EQ(vantu_cli({"captures", "show", "1"}).out, cleaned.out);

  // One unknown id refuses the whole list, even though "tone" is valid. The ids are checked before
  // any recognition starts.
  const auto unknown = vantu_cli({"capture", draw(true), "--clean", "tone,shine"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_TRUE(unknown.err.startsWith("Unknown cleaner \"shine\"")) << unknown.err.toStdString();
}

}  // namespace
}  // namespace vantu::cli
