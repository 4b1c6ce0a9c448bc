/*
 * Drives the read_document_file command through a real command table, as the page of the documents
 * window would, and checks its answer, its progress events and what ends up in the database. The
 * fixture registers the command over its own database and list of handed files, with a fake model
 * and a scripted runner in place of the real ones. A test hands over a path, dispatches the call,
 * then turns the event loop until the answer arrives, since the reading runs on a worker thread.
 * Tests that interrupt a reading first wait until the model has been asked.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "app/commands.h"
#include "core/llm/model_runner.h"
#include "core/store/captures.h"
#include "core/store/clipboard.h"
#include "core/store/database.h"
#include "core/store/settings.h"
#include "tests/support/command_call.h"
#include "tests/support/fake_model.h"
#include "tests/support/standin_runner.h"
#include "tests/support/xdg_sandbox.h"

namespace vantu::app {
namespace {

using json::Json;

// VANTU_SOURCE_DIR must be a string literal macro: it is joined to the path at compile time.
QString fixture(const QString& name) {
  return QString(VANTU_SOURCE_DIR "/tests/fixtures/documents/") + name;
}

// Reading documents never copies.
class NoClipboard : public store::Clipboard {
 public:
  void writeText(const QString&) override { ADD_FAILURE() << "copied"; }
  void writeHtml(const QString&, const QString&) override { ADD_FAILURE() << "copied"; }
};

// The documents window's side of one reading: its events and its answer.
struct Reading {
  std::vector<Json> events;
  // Empty until the command has answered, which is the condition the tests wait on.
  std::optional<Answer> answer;
};

class ReadDocumentFile : public ::testing::Test {
 protected:
  ReadDocumentFile() {
    // The constructor body runs once all members below are built, so the table and services are
    // complete when the command is registered.
    vantu::testing::install_fake_model();
    add_document_commands(m_table, m_services);
  }

  // Starts `read_document_file` on `path` as call `id` of the window "documents", which was
  // handed the file unless told otherwise.
  std::shared_ptr<Reading> start(const QString& path, std::int64_t id = 7, bool handed = true) {
    if (handed) m_handed.hand("documents", path);
    // The progress and answer callbacks each hold a share of this object, so it stays valid for
    // them even if the test has already returned.
    auto reading = std::make_shared<Reading>();
    const Caller caller{"documents", id, [reading](const QString& event, const QString& payload) {
                          EXPECT_EQ(event, "reading-progress");
                          reading->events.push_back(json::parse(payload.toStdString()));
                        }};
    const std::string body = json::dump(Json{{"path", path.toStdString()}});
    m_table.dispatch(
        "read_document_file", [body] { return Args::from_json_text(QString::fromStdString(body)); },
        caller, [reading](Answer a) { reading->answer = std::move(a); });
    return reading;
  }

  std::shared_ptr<Reading> read(const QString& path, std::int64_t id = 7, bool handed = true) {
    auto reading = start(path, id, handed);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns one.
    EXPECT_TRUE(testing::turn_until([&] { return reading->answer.has_value(); }));
    // Progress is delivered on the GUI thread in the order it was sent, before the answer.
    QCoreApplication::processEvents();
    return reading;
  }

  QString write(const QString& name, const QByteArray& bytes) {
    QFile file(m_dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Returning destroys the QFile, which flushes and closes it, so the bytes are written before
    // the caller starts reading the path.
    return file.fileName();
  }

  // The order of these members matters. The sandbox exists before default_path() is asked for the
  // database's place, and m_services binds references to members declared above it. The table
  // comes last and so is destroyed first, while the services its commands refer to are still
  // alive.
  vantu::testing::XdgSandbox m_sandbox;
  vantu::testing::StandinRunner m_runner;
  QTemporaryDir m_dir;
  store::Database m_db{store::Database::default_path()};
  HandedFiles m_handed;
  NoClipboard m_clipboard;
  EngineServices m_services{m_db, m_clipboard, m_handed, llm::model_runner()};
  CommandTable m_table;
};

// Builds an event as the page receives it. The job id is fixed at 7, the default call id of
// start(), so a test comparing against these events must keep that id. Without a stage the key is
// left out, not set to null, because events are compared whole.
Json progress(const char* phase, int done, int total, const char* stage = nullptr) {
  Json out{{"phase", phase}, {"done", done}, {"total", total}, {"ocrPages", 0}};
  if (stage) out["stage"] = stage;
  out["jobId"] = 7;
  return out;
}

// A page names a file by its path: only one the window handed to it is read, and only while that
// page lives.
TEST_F(ReadDocumentFile, ReadsOnlyAFileHandedToTheWindow) {
  const QString notes = write("notes.md", "# Notes\n\nSecret plans.\n");
  // The inner quotes belong to the expected value: the answer is compared as raw JSON text, where
  // a plain error is a string.
  const std::string refused = "\"Only a file dropped on this window or chosen in it can be read.\"";
  const auto unhanded = read(notes, 7, false);
  ASSERT_TRUE(unhanded->answer);
  EXPECT_FALSE(unhanded->answer->ok);
  EXPECT_EQ(unhanded->answer->json, refused);
  EXPECT_TRUE(unhanded->events.empty());

  m_handed.hand("collect", notes);  // another window's file
  EXPECT_EQ(read(notes, 8, false)->answer->json, refused);

  EXPECT_TRUE(read(notes, 9)->answer->ok);
  m_table.abandon_jobs("documents");  // the page goes, and what it was handed with it
  // Passing false is essential here, as handing the file over again would make it readable. The
  // refusal shows that the handler registered for a page's end has dropped the window's entry.
  EXPECT_EQ(read(notes, 10, false)->answer->json, refused);
}

TEST_F(ReadDocumentFile, AnswersTheSavedDocumentAfterItsProgress) {
  struct Case {
    const char* file;
    const char* format;
    const char* first_text;
    std::vector<Json> events;
  };
  const Case cases[] = {
      // A Word file brings its own structure: nothing to structure, no model request.
      {"libreoffice.docx", "docx", "Quarterly report", {progress("structuring", 0, 0)}},
      // A PDF is read page by page, then its lines are structured chunk by chunk.
      {"text.pdf",
       "pdf",
       "Quarterly report",
       {progress("reading", 1, 1), progress("structuring", 0, 1),
        progress("structuring", 0, 1, "loading-model"), progress("structuring", 0, 1, "laying-out"),
        progress("structuring", 1, 1)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto reading = read(fixture(c.file));
    ASSERT_TRUE(reading->answer->ok) << reading->answer->json;
    const Json source{{"kind", "document"},
                      {"format", c.format},
                      {"name", c.file},
                      {"pages", 1},
                      {"ocrPages", 0}};
    const Json saved = json::parse(reading->answer->json);
    // Compares the whole list, so a missing, extra or reordered event fails. The one-page PDF
    // reports reading 1 of 1, then structuring from 0 of 1 to 1 of 1, with two stages in between.
    EXPECT_EQ(reading->events, c.events);
    EXPECT_EQ(saved["capture"]["source"], source);
    EXPECT_TRUE(saved["preview"]["text"].get<std::string>().starts_with(c.first_text))
        << saved["preview"];
  }
}

TEST_F(ReadDocumentFile, RefusesWhatIsNotARegularReadableFile) {
  // These paths are handed over like proper files, so each refusal comes from reading the file and
  // not from the check on handed paths.
  const QString fifo = m_dir.filePath("pipe.docx");
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  struct Case {
    QString path;
    const char* message;
  };
  const Case cases[] = {
      {m_dir.filePath("missing.docx"), "The file couldn't be read: No such file or directory"},
      {m_dir.path(), "The file couldn't be read: it is a folder"},
      // Opening a pipe would wait for a writer for ever.
      {fifo, "The file couldn't be read: it is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    const auto reading = read(c.path);
    EXPECT_FALSE(reading->answer->ok);
    EXPECT_EQ(json::parse(reading->answer->json), c.message);
    EXPECT_TRUE(reading->events.empty());
  }
}

TEST_F(ReadDocumentFile, AFailureReachesThePageWithItsNameAndCode) {
  QFile docx(fixture("libreoffice.docx"));
  ASSERT_TRUE(docx.open(QIODevice::ReadOnly));
  // A .docx is a ZIP archive, whose directory of entries stands at the end; keeping only the first
  // half loses it, so the file cannot be unpacked.
  const QByteArray whole = docx.readAll();
  struct Case {
    QString path;
    Json answer;
  };
  const Case cases[] = {
      {write("cut.docx", whole.left(whole.size() / 2)),
       {{"name", "DocumentError"},
        {"code", "damaged"},
        {"message", "This file looks damaged: its contents could not be unpacked."}}},
      {write("empty.pdf", ""),
       {{"name", "DocumentError"}, {"code", "empty"}, {"message", "This file is empty."}}},
      {fixture("password.pdf"),
       {{"name", "DocumentError"},
        {"code", "encrypted"},
        {"message",
         "This PDF is password protected. Open it, save a copy without the password, and drop "
         "that."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    const auto reading = read(c.path);
    EXPECT_FALSE(reading->answer->ok);
    // A DocumentError arrives as an object with name, code and message, unlike the bare string of
    // a plain Error, so the page can tell the cases apart by code.
    EXPECT_EQ(json::parse(reading->answer->json), c.answer);
  }
}

TEST_F(ReadDocumentFile, CancelStopsTheReadingWithTheStopMessage) {
  m_runner.set_script(
      Json::array({{{"echo", m_runner.file("asked").toStdString()}, {"hang", true}}}));
  // Uses start(), not read(): the scripted model hangs, so waiting for an answer here would hold
  // up the cancel that is meant to bring it.
  const auto reading = start(fixture("utf8.txt"), 3);
  // The file "asked" marks that the model request is under way. Cancelling sooner could stop the
  // reading before it reached the model, and the test would cover a different path.
  ASSERT_TRUE(testing::turn_until([&] { return QFileInfo::exists(m_runner.file("asked")); }));

  // The cancel is a call of its own with id 4, made from the same window; the job to stop is named
  // by jobId 3 in its arguments.
  const Caller page{"documents", 4, {}};
  EXPECT_EQ(testing::call(m_table, "cancel_job", R"({"jobId":3})", page).json, "true");
  ASSERT_TRUE(testing::turn_until([&] { return reading->answer.has_value(); }));
  EXPECT_FALSE(reading->answer->ok);
  EXPECT_EQ(json::parse(reading->answer->json),
            (Json{{"name", "StoppedError"},
                  {"code", "stopped"},
                  {"message", "Stopped. Nothing was copied."}}));
  EXPECT_TRUE(store::listCaptures(m_db).empty());
}

TEST_F(ReadDocumentFile, SavesTheDocumentInTheDefaultFormatOfTheSettingsAsTheReadingEnds) {
  store::saveSetting(m_db, "defaultFormat", "markdown");
  const auto reading = read(fixture("libreoffice.docx"), 5);
  ASSERT_TRUE(reading->answer->ok) << reading->answer->json;
  const Json saved = json::parse(reading->answer->json);
  // The window's view of the record: no tree, no plain texts.
  const Json& capture = saved["capture"];
  const std::int64_t id = capture["id"].get<std::int64_t>();
  // The exact comparison also proves that no further keys, such as the tree, are sent. The id,
  // word count and source are copied from the answer itself, so this line cannot judge their
  // values; the checks below do.
  EXPECT_EQ(capture, (Json{{"id", id},
                           {"title", "Quarterly report"},
                           {"sourceName", "libreoffice.docx"},
                           {"wordCount", capture["wordCount"]},
                           {"source", capture["source"]},
                           {"cleaned", nullptr},
                           {"cleanedSummary", ""}}));
  EXPECT_EQ(capture["source"]["format"], "docx");
  EXPECT_GT(capture["wordCount"].get<int>(), 0);
  const auto stored = store::getCapture(m_db, id);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->kind, "document");
  EXPECT_EQ(stored->format, structure::Format::Markdown);
  EXPECT_EQ(stored->sourceName, "libreoffice.docx");
  ASSERT_EQ(stored->parts.size(), 1u);
  EXPECT_FALSE(stored->parts[0].blocks.empty());
  // The leading "# " shows that the preview was rendered as Markdown, in the format the record was
  // saved in.
  EXPECT_TRUE(saved["preview"]["text"].get<std::string>().starts_with("# Quarterly report"))
      << saved["preview"];
  EXPECT_EQ(saved["preview"]["format"], "markdown");
  EXPECT_EQ(saved["preview"]["html"], nullptr);
  EXPECT_EQ(store::listCaptures(m_db).size(), 1u);
}

// A second reading in the window stops the first, which saves nothing.
TEST_F(ReadDocumentFile, ASecondReadingStopsTheFirstBeforeItSaves) {
  // The entries serve the model requests in order: the first reading hangs, the second is
  // answered. The wait for "asked" below makes sure the first reading has taken the hanging entry
  // before the second starts.
  m_runner.set_script(Json::array(
      {{{"echo", m_runner.file("asked").toStdString()}, {"hang", true}}, {{"heuristic", true}}}));
  const auto first = start(fixture("utf8.txt"), 3);
  ASSERT_TRUE(testing::turn_until([&] { return QFileInfo::exists(m_runner.file("asked")); }));
  const auto second = read(fixture("utf8.txt"), 4);
  // The first reading's answer is awaited separately, since the second one finishing does not by
  // itself mean the first has already reported its stop.
  ASSERT_TRUE(testing::turn_until([&] { return first->answer.has_value(); }));
  EXPECT_EQ(json::parse(first->answer->json)["code"], "stopped");
  ASSERT_TRUE(second->answer->ok) << second->answer->json;
  // The single capture is the second reading's, which answered ok; a save by the first would make
  // it two.
  EXPECT_EQ(store::listCaptures(m_db).size(), 1u);
}

}  // namespace
}  // namespace vantu::app
