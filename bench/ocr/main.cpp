// ocr_bench: recognition quality and speed of the app's recognition path beside the tesseract
// command-line program (the same engine with its default settings) on a rendered corpus of
// screen-like images.
//
//   ocr_bench [--verbose] [--keep DIR] [--rounds N] [--vantu-cli PATH] [--tesseract PATH]
//
// Recognition is timed as it ships: `vantu-cli recognise` (the bridge starting vantu-ocr) in the
// caller's own environment, untouched. tesseract runs at its fastest, OMP_THREAD_LIMIT=1 (on a
// machine of a few cores its default threads make it several times slower). For each it prints the
// character error rate against the known text (on the 1x images, the 2x images and all) and the
// median wall time per image, then the ratios. Each image is read N times (3 unless --rounds says
// otherwise) by both, and its fastest run counts: on a shared machine a burst of other work would
// otherwise decide the figure.
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/ocr/cer.h"
#include "bench/ocr/corpus.h"

namespace vantu::bench {
namespace {

struct Run {
  QString text;
  double millis = 0;
  QString failure;
};

struct Tally {
  explicit Tally(const char* tool) : name(tool) {}
  const char* name;
  double edits[2] = {0, 0};   // by scale: 1x, 2x
  double length[2] = {0, 0};  // reference code points by scale
  std::vector<double> millis;

  double rate(int scale) const { return edits[scale - 1] / length[scale - 1]; }
  double overall() const { return (edits[0] + edits[1]) / (length[0] + length[1]); }
  double median() const {
    std::vector<double> sorted = millis;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }
};

Run run_tool(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
  QProcess process;
  process.setProcessEnvironment(env);
  QElapsedTimer timer;
  timer.start();
  process.start(program, args);
  process.waitForFinished(-1);
  Run run;
  run.millis = timer.nsecsElapsed() / 1e6;
  if (process.error() == QProcess::FailedToStart) {
    run.failure = program + ": " + process.errorString();
  } else if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    run.failure = QString::fromUtf8(process.readAllStandardError()).trimmed();
  }
  run.text = QString::fromUtf8(process.readAllStandardOutput());
  return run;
}

// The recognised lines in their reading order, one per line, as a reader of them sees them.
Run run_vantu(const QString& program, const QString& image, const QProcessEnvironment& env) {
  Run run = run_tool(program, {"recognise", image}, env);
  QStringList lines;
  for (const auto& line : QJsonDocument::fromJson(run.text.toUtf8()).array()) {
    lines << line.toObject()["text"].toString();
  }
  run.text = lines.join('\n');
  return run;
}

Run run_tesseract(const QString& program, const QString& image, const QProcessEnvironment& env) {
  return run_tool(program, {image, "stdout"}, env);
}

// The fastest of the runs, with the text of the first: the tools read an image the same way
// every time.
Run fastest(const std::vector<Run>& runs) {
  Run best = runs.front();
  for (const Run& run : runs) best.millis = std::min(best.millis, run.millis);
  return best;
}

void add(Tally& tally, const Sample& sample, const Run& run, bool verbose) {
  const QString expected = normalised(sample.text);
  const QString got = normalised(run.text);
  const double edits = edit_distance(expected, got);
  tally.edits[sample.scale - 1] += edits;
  tally.length[sample.scale - 1] += expected.toUcs4().size();
  tally.millis.push_back(run.millis);
  if (!run.failure.isEmpty()) {
    std::printf("  %s failed on %s: %s\n", tally.name, qPrintable(sample.name),
                qPrintable(run.failure));
  }
  if (verbose && edits > 0) {
    std::printf("  %-10s %-28s CER %5.1f%%  %4.0f ms\n    got: %s\n", tally.name,
                qPrintable(sample.name), 100 * edits / expected.size(), run.millis,
                qPrintable(got));
  }
}

void print_row(const Tally& tally) {
  std::printf("%-12s %8.2f%% %8.2f%% %8.2f%% %10.0f\n", tally.name, 100 * tally.rate(1),
              100 * tally.rate(2), 100 * tally.overall(), tally.median());
}

double ratio(double a, double b) { return b > 0 ? a / b : (a > 0 ? INFINITY : 0); }

}  // namespace
}  // namespace vantu::bench

int main(int argc, char** argv) {
  using namespace vantu::bench;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QString vantu_cli = QString(VANTU_BIN_DIR) + "/vantu-cli";
  QString tesseract = "tesseract";
  QString keep;
  bool verbose = false;
  int rounds = 3;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    const bool has_value = i + 1 < args.size();
    if (args[i] == "--verbose") {
      verbose = true;
    } else if (args[i] == "--keep" && has_value) {
      keep = args[++i];
    } else if (args[i] == "--rounds" && has_value && args[i + 1].toInt() > 0) {
      rounds = args[++i].toInt();
    } else if (args[i] == "--vantu-cli" && has_value) {
      vantu_cli = args[++i];
    } else if (args[i] == "--tesseract" && has_value) {
      tesseract = args[++i];
    } else {
      std::fprintf(stderr,
                   "usage: ocr_bench [--verbose] [--keep DIR] [--rounds N] [--vantu-cli PATH] "
                   "[--tesseract PATH]\n");
      return 2;
    }
  }

  QTemporaryDir temporary;
  const QString dir = keep.isEmpty() ? temporary.path() : keep;
  QDir().mkpath(dir);
  const std::vector<Sample> corpus = render_corpus();
  QStringList files;
  for (const auto& sample : corpus) {
    files << dir + "/" + sample.name + ".png";
    if (!sample.image.save(files.back())) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(files.back()));
      return 1;
    }
  }

  const QProcessEnvironment user_env = QProcessEnvironment::systemEnvironment();
  QProcessEnvironment fastest_env = user_env;
  fastest_env.insert("OMP_THREAD_LIMIT", "1");
  const auto ones =
      std::count_if(corpus.begin(), corpus.end(), [](auto& s) { return s.scale == 1; });
  std::printf(
      "%zu images (%td at 1x, %td at 2x), the fastest of %d runs each; vantu-cli recognise in the "
      "environment as given (OMP_THREAD_LIMIT %s), tesseract with OMP_THREAD_LIMIT=1\n",
      corpus.size(), ones, std::ptrdiff_t(corpus.size()) - ones, rounds,
      user_env.contains("OMP_THREAD_LIMIT") ? qPrintable(user_env.value("OMP_THREAD_LIMIT"))
                                            : "unset");

  Tally ours{"vantu-cli"};
  Tally theirs{"tesseract"};
  for (std::size_t i = 0; i < corpus.size(); ++i) {
    std::vector<Run> our_runs;
    std::vector<Run> their_runs;
    for (int round = 0; round < rounds; ++round) {
      // Alternate which tool goes first so neither always meets a warm or a cold file cache.
      if ((i + round) % 2 == 0) {
        our_runs.push_back(run_vantu(vantu_cli, files[i], user_env));
        their_runs.push_back(run_tesseract(tesseract, files[i], fastest_env));
      } else {
        their_runs.push_back(run_tesseract(tesseract, files[i], fastest_env));
        our_runs.push_back(run_vantu(vantu_cli, files[i], user_env));
      }
    }
    add(ours, corpus[i], fastest(our_runs), verbose);
    add(theirs, corpus[i], fastest(their_runs), verbose);
  }

  std::printf("\n%-12s %9s %9s %9s %10s\n", "", "CER 1x", "CER 2x", "CER all", "median ms");
  print_row(ours);
  print_row(theirs);
  const double cer_ratio = ratio(ours.rate(1), theirs.rate(1));
  const double time_ratio = ratio(ours.median(), theirs.median());
  std::printf("%-12s %9.2f %9.2f %9.2f %10.2f\n", "ratio", cer_ratio,
              ratio(ours.rate(2), theirs.rate(2)), ratio(ours.overall(), theirs.overall()),
              time_ratio);
  std::printf("\ntargets: CER 1x ratio <= 0.6: %s; CER all <= 2%%: %s; time ratio <= 1.2: %s\n",
              cer_ratio <= 0.6 ? "met" : "MISSED", ours.overall() <= 0.02 ? "met" : "MISSED",
              time_ratio <= 1.2 ? "met" : "MISSED");
  return 0;
}
