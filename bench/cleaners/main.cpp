// cleaners_bench: what the cleaners cost on the user's machine, apart from the model.
//   1. detectDetails (both pattern tables and the entropy scan) on 1 MB and 10 MB of mixed text,
//      beside grep -P -o running the same secret patterns on the same file (the peer);
//   2. cleanParts with all five cleaners on a 200-passage capture and an instant in-process model:
//      the pipeline's own work (batching, prompts, checks, stand-ins, applying) without the model.
// Exits 1 when detection is slower than 20 MB/s, 10 MB takes more than 11 times 1 MB, or the
// pipeline's own work takes 50 ms or more. Run it with bench/cleaners/run.
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "bench/cleaners/corpus.h"
#include "core/cleaners/company.h"
#include "core/cleaners/detection.h"
#include "core/cleaners/patterns.h"
#include "core/cleaners/pipeline.h"
#include "core/cleaners/rewriting.h"

namespace vantu::bench {
namespace {

// CPU time of this thread, so other work on a busy machine is not charged to the measurement.
qint64 thread_cpu_ns() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double detect_ms(const QString& text, int runs) {
  std::vector<double> times;
  std::size_t sink = 0;
  for (int i = 0; i < runs; ++i) {
    const qint64 start = thread_cpu_ns();
    sink += cleaners::detectDetails(text, true, true).size();
    times.push_back(double(thread_cpu_ns() - start) / 1e6);
  }
  if (sink == 0) std::printf("(no details found)\n");
  return median(times);
}

// Wall time of grep -P -o with every secret pattern as one alternation, output discarded.
double grep_ms(const QString& path, int runs) {
  const QString pattern = cleaners::pattern_sources(cleaners::PatternTable::Secrets).join('|');
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    QProcess grep;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C");
    grep.setProcessEnvironment(environment);
    grep.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    grep.start("grep", {"-P", "-o", "-e", pattern, path});
    if (!grep.waitForFinished(600'000) || grep.exitCode() > 1) {
      std::printf("grep failed: %s\n", grep.readAllStandardError().constData());
      return -1;
    }
    times.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  return median(times);
}

// An instant model: valid answers built from the prompt, with the time it spends counted apart.
struct InstantModel : llm::ModelRunner {
  qint64 spent_ns = 0;

  static std::vector<std::pair<int, QString>> passages(const QString& prompt) {
    static const QRegularExpression line("^\\[(\\d+)\\] (.*)$",
                                         QRegularExpression::MultilineOption);
    std::vector<std::pair<int, QString>> out;
    const qsizetype from = prompt.lastIndexOf("PASSAGES:\n");
    auto matches = line.globalMatch(prompt.mid(from));
    while (matches.hasNext()) {
      const auto m = matches.next();
      out.emplace_back(m.captured(1).toInt(), m.captured(2));
    }
    return out;
  }

  // Every third all-lower-case word gets a letter more: a change the checks accept.
  static QString reworded(const QString& text) {
    QStringList words = text.split(' ');
    for (qsizetype i = 0; i < words.size(); i += 3) {
      static const QRegularExpression plain("^[a-z]+$");
      if (plain.match(words[i]).hasMatch()) words[i] += 's';
    }
    return words.join(' ');
  }

  QString run(const llm::ModelRequest& request, std::stop_token) override {
    const qint64 start = thread_cpu_ns();
    const QString& prompt = request.prompt;
    json::Json out;
    if (prompt.contains(cleaners::kDetectionSystemPrompt)) {
      json::Json found = json::Json::array();
      if (prompt.contains("List every person's name")) {
        for (const auto& [id, text] : passages(prompt)) {
          if (text.contains("Tom Reed")) {
            found.push_back({{"id", id}, {"text", "Tom Reed"}, {"kind", "name"}});
          }
        }
      }
      out = {{"found", found}};
    } else if (prompt.contains(cleaners::kCompanySystemPrompt)) {
      out = {{"terms", json::Json::array()}};
    } else if (prompt.contains(cleaners::kRewriteSystemPrompt)) {
      json::Json list = json::Json::array();
      for (const auto& [id, text] : passages(prompt)) {
        list.push_back({{"id", id}, {"text", reworded(text).toStdString()}});
      }
      out = {{"passages", list}};
    } else {
      out = json::Json::object();
    }
    QString answer = QString::fromStdString(json::dump(out));
    spent_ns += thread_cpu_ns() - start;
    return answer;
  }
};

}  // namespace
}  // namespace vantu::bench

int main() {
  using namespace vantu;
  using namespace vantu::bench;
  bool ok = true;

  const QString one = mixed_text(1 << 20, 20261215u);
  const QString ten = mixed_text(10 << 20, 20261216u);
  const double one_ms = detect_ms(one, 5);
  const double ten_ms = detect_ms(ten, 3);
  const double rate = double(one.size()) / (1 << 20) / (one_ms / 1000);
  const double growth = ten_ms / one_ms;

  QTemporaryDir dir;
  const QString path = dir.filePath("mixed.txt");
  {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(one.toUtf8());
  }
  const double peer_ms = grep_ms(path, 5);

  std::printf("detectDetails, both tables and the entropy scan:\n");
  std::printf("  1 MB:  %8.1f ms  (%.1f MB/s)\n", one_ms, rate);
  std::printf("  10 MB: %8.1f ms  (%.2fx the 1 MB time)\n", ten_ms, growth);
  std::printf("peer, grep -P -o with the secret patterns on the same 1 MB file:\n");
  std::printf("  1 MB:  %8.1f ms  (%.1f MB/s); ratio vantu/grep %.2f\n", peer_ms,
              double(one.size()) / (1 << 20) / (peer_ms / 1000), one_ms / peer_ms);
  if (rate < 20) {
    std::printf("MISSED: detection below 20 MB/s\n");
    ok = false;
  }
  if (growth > 11) {
    std::printf("MISSED: 10 MB took more than 11x 1 MB\n");
    ok = false;
  }

  const structure::CapturePart part = capture_of_passages(200, 7u);
  std::vector<double> own;
  for (int i = 0; i < 15; ++i) {
    InstantModel model;
    const qint64 start = thread_cpu_ns();
    const auto result = cleaners::cleanParts(
        {part}, model, {{"secrets", "personal", "company", "tone", "reword"}, {}, {}});
    own.push_back(double(thread_cpu_ns() - start - model.spent_ns) / 1e6);
    if (i == 0)
      std::printf("pipeline report: %s\n", qPrintable(cleaners::describeReport(result.report)));
  }
  const double pipeline_ms = median(own);
  std::printf("cleanParts, 200 passages, all five cleaners, instant model: %.1f ms of its own\n",
              pipeline_ms);
  if (pipeline_ms >= 50) {
    std::printf("MISSED: the pipeline's own work took 50 ms or more\n");
    ok = false;
  }
  return ok ? 0 : 1;
}
