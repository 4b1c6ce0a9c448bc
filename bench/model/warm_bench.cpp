// The warm runner beside today's one-shot runner, in one run: the same captures of the model
// benchmark's corpus (screenshots recognised by vantu-ocr), structured through each runner.
//   --timing: the first capture after a start (the fixed part's state on disk, the server loading
//   from the overlay's opening), a second capture with the server loaded, ten chunks and the five
//   cleaners, each beside the one-shot run of the same requests; the server's peak memory and what
//   is left of it after its idle time.
//   --identity: every page's layout answer through both runners, compared character for character.
// Usage: model_warm_bench --model FILE --images DIR [--pages N] [--answer-tokens N]
//                         (--timing [--captures-only] | --identity)
// The threads are llama.cpp's LLAMA_ARG_THREADS or the physical cores (runner_threads.h).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#include <signal.h>
#include <unistd.h>

#include "core/base/errors.h"
#include "core/cleaners/pipeline.h"
#include "core/flows/capture_flow.h"
#include "core/llm/manifest.h"
#include "core/llm/model_runner.h"
#include "core/llm/runner_threads.h"
#include "core/llm/warm_runner.h"
#include "core/ocr/line_filter.h"
#include "core/ocr/recogniser.h"
#include "core/structure/block_tree.h"
#include "core/structure/text_utils.h"

namespace vantu::bench {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A runner that passes every request on, its answer cut at `tokens` when given, and keeps the
// answers. With a `limit`, the requests after that many fail: a timed capture is its first
// layout request, whatever random weights answer.
class Recording final : public llm::ModelRunner {
 public:
  Recording(llm::ModelRunner& runner, int tokens, std::size_t limit = SIZE_MAX)
      : m_runner(runner), m_tokens(tokens), m_limit(limit) {}
  QString run(const llm::ModelRequest& request, std::stop_token stop) override {
    if (answers.size() >= m_limit) throw Error("only the first request is timed");
    llm::ModelRequest cut = request;
    const qsizetype n = cut.args.indexOf("-n");
    if (m_tokens > 0 && n >= 0) {
      cut.args[n + 1] = QString::number(std::min<qint64>(m_tokens, cut.args[n + 1].toLongLong()));
    }
    answers.push_back(m_runner.run(cut, stop));
    return answers.back();
  }
  std::vector<QString> answers;

 private:
  llm::ModelRunner& m_runner;
  int m_tokens;
  std::size_t m_limit;
};

qint64 meminfo_kib(const char* key) {
  QFile file("/proc/meminfo");
  if (!file.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (line.startsWith(key))
      return line.mid(qstrlen(key)).trimmed().split(' ').front().toLongLong();
  }
  return -1;
}

qint64 status_kib(pid_t pid, const char* key) {
  QFile file(QStringLiteral("/proc/%1/status").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (line.startsWith(key))
      return line.mid(qstrlen(key)).trimmed().split(' ').front().toLongLong();
  }
  return -1;
}

struct Options {
  QString model;
  QString images;
  int pages = 30;
  int answer_tokens = 0;
  bool timing = false;
  bool identity = false;
  bool document = true;
};

Options parse(const QStringList& args) {
  Options o;
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    const QString next = i + 1 < args.size() ? args[i + 1] : QString();
    const bool valued =
        a == "--model" || a == "--images" || a == "--pages" || a == "--answer-tokens";
    if (a == "--model") o.model = next;
    if (a == "--images") o.images = next;
    if (a == "--pages") o.pages = next.toInt();
    if (a == "--answer-tokens") o.answer_tokens = next.toInt();
    if (a == "--timing") o.timing = true;
    if (a == "--identity") o.identity = true;
    if (a == "--captures-only") o.document = false;
    if (valued) {
      ++i;
    } else if (a != "--timing" && a != "--identity" && a != "--captures-only") {
      throw Error("unknown option " + a.toStdString());
    }
  }
  if (o.model.isEmpty() || o.images.isEmpty() || o.timing == o.identity) {
    throw Error(
        "usage: model_warm_bench --model FILE --images DIR [--pages N] [--answer-tokens N] "
        "(--timing [--captures-only] | --identity)");
  }
  return o;
}

// The recognised selection of every page image, in name order.
std::vector<ocr::SelectionResult> read_pages(const Options& o) {
  const QString bin = QCoreApplication::applicationDirPath() + "/../bin";
  ocr::ToolRecogniser recogniser(bin + "/vantu-ocr", {"eng"});
  std::vector<ocr::SelectionResult> pages;
  for (const QString& name : QDir(o.images).entryList({"*.png"}, QDir::Files, QDir::Name)) {
    if (int(pages.size()) == o.pages) break;
    const QString path = o.images + "/" + name;
    // A PNG's width and height are the first two fields of its header chunk.
    QFile png(path);
    const QByteArray head = png.open(QIODevice::ReadOnly) ? png.read(24) : QByteArray();
    if (head.size() < 24) throw Error("cannot read " + path.toStdString());
    const auto field = [&](int at) { return qFromBigEndian<quint32>(head.constData() + at); };
    ocr::SelectionResult selection;
    selection.width = field(16);
    selection.height = field(20);
    selection.lines =
        ocr::lines_of_selection(recogniser.recognise(path), selection.width, selection.height);
    pages.push_back(std::move(selection));
  }
  return pages;
}

// The model file installed as the manifest's model in a data folder of this run.
void install_model(const QString& file, const QString& data) {
  const QString dir = data + "/app.vantu/models";
  QDir().mkpath(dir);
  QFile::link(QFileInfo(file).absoluteFilePath(), llm::model_path(dir, llm::manifest()));
  QFile marker(llm::verified_marker(dir, llm::manifest()));
  marker.open(QIODevice::WriteOnly);
  marker.write(QByteArray::fromStdString(llm::manifest().sha256));
}

std::vector<QString> capture(const ocr::SelectionResult& page, llm::ModelRunner& runner, int tokens,
                             std::size_t limit = SIZE_MAX) {
  Recording recording(runner, tokens, limit);
  try {
    flows::read_and_structure([&] { return page; }, recording);
  } catch (const Error& e) {
    // An answer that never checked out (random weights) still made its requests; a run that
    // failed did not.
    if (recording.answers.empty()) {
      std::fprintf(stderr, "capture failed: %s (%s)\n", e.message().c_str(),
                   e.cause() ? message_of(e.cause()).c_str() : "");
    }
  }
  return recording.answers;
}

// The capture the cleaners work on: one paragraph per recognised line of the page.
structure::CapturePart text_part(const ocr::SelectionResult& page) {
  structure::CapturePart part;
  for (const auto& line : page.lines) {
    structure::Block block;
    block.lines.push_back(structure::BlockLine{0,
                                               structure::normaliseText(line.text),
                                               line.text,
                                               {line.box.x, line.box.y, line.box.w, line.box.h}});
    part.blocks.push_back(std::move(block));
  }
  part.meta.wordCount = structure::countTreeWords(part.blocks);
  part.meta.lineCount = structure::countTreeLines(part.blocks);
  part.meta.blockCount = std::int64_t(part.blocks.size());
  part.meta.os = "linux";
  return part;
}

// Ten chunks (the first ten pages' layout requests) and the five cleaners, each on its own, on the
// first page's text. Gives the number of requests.
int document_and_cleaners(const std::vector<ocr::SelectionResult>& pages, llm::ModelRunner& runner,
                          int tokens) {
  Recording recording(runner, tokens);
  for (std::size_t i = 0; i < std::min<std::size_t>(10, pages.size()); ++i) {
    for (const QString& answer : capture(pages[i], runner, tokens, 1)) {
      recording.answers.push_back(answer);
    }
  }
  for (const char* cleaner : {"secrets", "personal", "company", "tone", "reword"}) {
    cleaners::CleanOptions options;
    options.cleaners = {cleaner};
    try {
      cleaners::cleanParts({text_part(pages.front())}, recording, options);
    } catch (const Error&) {
      // Random weights give answers a cleaner refuses; the requests were made all the same.
    }
  }
  return int(recording.answers.size());
}

int timing(const Options& o, const std::vector<ocr::SelectionResult>& pages) {
  llm::OneShotRunner one_shot;
  std::atomic<long long> keep_ms{-1};  // below zero: until the runner goes
  const llm::KeepLoaded keep = [&]() -> std::optional<std::chrono::milliseconds> {
    if (keep_ms < 0) return std::nullopt;
    return std::chrono::milliseconds(keep_ms.load());
  };
  std::printf("threads %d, answers cut at %d tokens, first page %zu lines\n", llm::runner_threads(),
              o.answer_tokens, pages[0].lines.size());
  std::fflush(stdout);

  auto started = Clock::now();
  const auto expected = capture(pages[0], one_shot, o.answer_tokens, 1);
  const double one = seconds_since(started);
  std::printf("one-shot capture                          %7.1f s\n", one);
  std::fflush(stdout);
  {
    // An earlier start of the app made the fixed part's state.
    llm::WarmRunner earlier(keep);
    capture(pages[1], earlier, o.answer_tokens, 1);
  }
  const qint64 available_before = meminfo_kib("MemAvailable:");
  const qint64 own_before = status_kib(::getpid(), "VmRSS:");
  llm::WarmRunner runner(keep);
  started = Clock::now();
  runner.prepare();  // the overlay opens
  const auto first = capture(pages[0], runner, o.answer_tokens, 1);
  const double warm_first = seconds_since(started);
  std::printf("first capture, state on disk, loading    %7.1f s  %.2fx%s\n", warm_first,
              warm_first / one, first == expected ? "" : "  ANSWERS DIFFER");
  std::fflush(stdout);
  started = Clock::now();
  const auto second = capture(pages[0], runner, o.answer_tokens, 1);
  const double warm_second = seconds_since(started);
  std::printf("second capture, server loaded            %7.1f s  %.2fx%s\n", warm_second,
              warm_second / one, second == expected ? "" : "  ANSWERS DIFFER");
  std::fflush(stdout);

  if (o.document) {
    started = Clock::now();
    const int requests = document_and_cleaners(pages, one_shot, o.answer_tokens);
    const double document_one = seconds_since(started);
    started = Clock::now();
    const int warm_requests = document_and_cleaners(pages, runner, o.answer_tokens);
    const double document_warm = seconds_since(started);
    std::printf("10 chunks + 5 cleaners (%d/%d requests)   one-shot %7.1f s  warm %7.1f s  %.2fx\n",
                requests, warm_requests, document_one, document_warm, document_warm / document_one);
    std::fflush(stdout);
  }

  const pid_t server = *runner.server_pid();
  std::printf("server peak memory                        %7.0f MiB\n",
              status_kib(server, "VmHWM:") / 1024.0);
  std::fflush(stdout);
  // The idle end: the runner's own process and the machine's available memory before the server
  // started and after it ended.
  keep_ms = 2000;
  capture(pages[0], runner, 1, 1);
  for (int i = 0; i < 200 && (runner.server_pid() || ::kill(server, 0) == 0); ++i) {
    std::this_thread::sleep_for(50ms);
  }
  std::printf(
      "after the idle time                       server %s; this process %+.1f MiB, the "
      "machine's available memory %+.1f MiB (shared machine: others move it too)\n",
      runner.server_pid() ? "STILL RUNNING" : "gone",
      (status_kib(::getpid(), "VmRSS:") - own_before) / 1024.0,
      (meminfo_kib("MemAvailable:") - available_before) / 1024.0);
  return 0;
}

int identity(const Options& o, const std::vector<ocr::SelectionResult>& pages) {
  llm::OneShotRunner one_shot;
  llm::WarmRunner runner([] { return std::optional<std::chrono::milliseconds>(); });
  int same = 0;
  int answers = 0;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // Each page's first layout request: the one every capture makes.
    const auto expected = capture(pages[i], one_shot, o.answer_tokens, 1);
    const auto warm = capture(pages[i], runner, o.answer_tokens, 1);
    answers += int(expected.size());
    for (std::size_t a = 0; a < std::min(expected.size(), warm.size()); ++a) {
      if (expected[a] == warm[a]) ++same;
    }
    std::printf("page %2zu: %zu lines, %zu answers, %s\n", i + 1, pages[i].lines.size(),
                expected.size(), expected == warm ? "identical" : "DIFFERENT");
    std::fflush(stdout);
  }
  std::printf("identical answers: %d of %d\n", same, answers);
  return same == answers ? 0 : 1;
}

}  // namespace
}  // namespace vantu::bench

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  try {
    const auto options = vantu::bench::parse(app.arguments());
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + "/data"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + "/cache"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    vantu::bench::install_model(options.model, home.path() + "/data");
    const auto pages = vantu::bench::read_pages(options);
    if (pages.size() < 2) throw vantu::Error("needs at least two page images");
    return options.timing ? vantu::bench::timing(options, pages)
                          : vantu::bench::identity(options, pages);
  } catch (const vantu::Error& e) {
    std::fprintf(stderr, "model_warm_bench: %s\n", e.message().c_str());
    return 1;
  }
}
