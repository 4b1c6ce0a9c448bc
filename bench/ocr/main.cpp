// ocr_bench: recognition quality and speed of the app's recognition path beside the tesseract
// command-line program on screen images of several classes: rendered screens, real terminal
// windows (xterm and sakura), a monospace editor, pages in German, French and Spanish, and slides
// with QR codes and barcodes.
//
//   ocr_bench [--verbose] [--keep DIR] [--rounds N] [--vantu-cli PATH] [--tesseract PATH]
//
// Recognition is timed as it ships: `vantu-cli recognise` (the bridge starting vantu-ocr) with the
// "Recognition languages" setting of each image's language, in a data directory of the benchmark's
// own. tesseract runs at its fastest (OMP_THREAD_LIMIT=1) with the same language, in the two page
// segmentations that suit screens (3, its default, and 6, one uniform block); per class the better
// of the two is its best. For each class it prints the character error rate against the known
// text and the median wall time per image; then the codes decoded, the indentation of code, the
// look-alike confusions in hashes, numbers and identifiers, and the time ratio. Each image is read
// N times (3 unless --rounds says otherwise) by each, and its fastest run counts. --keep DIR keeps
// the images, each with its known text beside it (NAME.png, NAME.txt).
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "bench/ocr/cer.h"
#include "bench/ocr/corpus.h"

namespace vantu::bench {
namespace {

struct Run {
  QString text;
  QStringList lines;
  double millis = 0;
  QString failure;
};

struct Tally {
  double edits = 0;
  double length = 0;
  std::vector<double> millis;
  double rate() const { return length > 0 ? edits / length : 0; }
};

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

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
  for (const auto& line : QJsonDocument::fromJson(run.text.toUtf8()).array()) {
    run.lines << line.toObject()["text"].toString();
  }
  run.text = run.lines.join('\n');
  return run;
}

Run run_tesseract(const QString& program, const QString& image, const QString& languages, int psm,
                  const QProcessEnvironment& env) {
  Run run =
      run_tool(program, {image, "stdout", "-l", languages, "--psm", QString::number(psm)}, env);
  run.lines = run.text.split('\n', Qt::SkipEmptyParts);
  return run;
}

Run fastest(const std::vector<Run>& runs) {
  Run best = runs.front();
  for (const Run& run : runs) best.millis = std::min(best.millis, run.millis);
  return best;
}

double add(Tally& tally, const Sample& sample, const Run& run, const char* tool, bool verbose) {
  const QString expected = normalised(sample.text);
  const QString got = normalised(run.text);
  const double edits = edit_distance(expected, got);
  tally.edits += edits;
  tally.length += expected.toUcs4().size();
  tally.millis.push_back(run.millis);
  if (!run.failure.isEmpty()) {
    std::printf("  %s failed on %s: %s\n", tool, qPrintable(sample.name), qPrintable(run.failure));
  }
  if (verbose && edits > 0) {
    std::printf("  %-12s %-30s CER %5.1f%%  %4.0f ms\n    got: %s\n", tool, qPrintable(sample.name),
                100 * edits / expected.size(), run.millis, qPrintable(got));
  }
  return edits;
}

int leading_blanks(const QString& line) {
  int count = 0;
  while (count < line.size() && line[count] == ' ') ++count;
  return count;
}

// Whether every non-empty line of the known text comes back with its leading blanks.
bool indentation_exact(const Sample& sample, const QStringList& lines) {
  QStringList expected;
  for (const QString& line : sample.text.split('\n')) {
    if (!line.trimmed().isEmpty()) expected << line;
  }
  if (expected.size() != lines.size()) return false;
  for (int i = 0; i < lines.size(); ++i) {
    if (leading_blanks(expected[i]) != leading_blanks(lines[i])) return false;
  }
  return true;
}

// The tokens where a 1 and an l or a 0 and an O are told apart by their class: hashes, numbers
// and identifiers that hold digits.
QStringList digit_tokens(const QString& text) {
  static const QRegularExpression token("[A-Za-z0-9_]*[0-9][A-Za-z0-9_]*");
  QStringList tokens;
  for (auto it = token.globalMatch(text); it.hasNext();) tokens << it.next().captured();
  return tokens;
}

// The known tokens with digits that the reading does not hold, each counted once per occurrence.
int confusions(const Sample& sample, const QString& got) {
  std::multiset<QString> read;
  for (const QString& token : digit_tokens(got)) read.insert(token);
  int missing = 0;
  for (const QString& token : digit_tokens(sample.text)) {
    const auto found = read.find(token);
    if (found == read.end()) {
      ++missing;
    } else {
      read.erase(found);
    }
  }
  return missing;
}

double ratio(double a, double b) { return b > 0 ? a / b : (a > 0 ? INFINITY : 0); }

}  // namespace
}  // namespace vantu::bench

int main(int argc, char** argv) {
  using namespace vantu::bench;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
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
  std::vector<Sample> corpus = render_corpus();
  for (auto& sample : render_more()) corpus.push_back(std::move(sample));
  QString missing;
  for (auto& sample : grab_terminals(missing)) corpus.push_back(std::move(sample));
  if (!missing.isEmpty()) std::printf("terminal windows left out: %s\n", qPrintable(missing));
  QStringList files;
  for (const auto& sample : corpus) {
    files << dir + "/" + sample.name + ".png";
    if (!sample.image.save(files.back())) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(files.back()));
      return 1;
    }
    if (!keep.isEmpty()) {
      // The known text beside its image, for reading a kept corpus again.
      QFile truth(dir + "/" + sample.name + ".txt");
      if (truth.open(QIODevice::WriteOnly)) truth.write(sample.text.toUtf8());
    }
  }

  // One data directory per language choice, its setting stored as a user would store it.
  const QProcessEnvironment user_env = QProcessEnvironment::systemEnvironment();
  QProcessEnvironment tesseract_env = user_env;
  tesseract_env.insert("OMP_THREAD_LIMIT", "1");
  std::map<QString, QProcessEnvironment> vantu_envs;
  for (const auto& sample : corpus) {
    if (vantu_envs.count(sample.languages)) continue;
    QProcessEnvironment env = user_env;
    const QString data = temporary.filePath("data-" + sample.languages);
    QDir().mkpath(data);
    env.insert("XDG_DATA_HOME", data);
    QString codes = sample.languages;
    const Run set = run_tool(
        vantu_cli, {"settings", "set", "recognitionLanguages", codes.replace('+', ',')}, env);
    if (!set.failure.isEmpty()) {
      std::fprintf(stderr, "cannot choose %s: %s\n", qPrintable(sample.languages),
                   qPrintable(set.failure));
      return 1;
    }
    vantu_envs[sample.languages] = env;
  }
  std::printf(
      "%zu images, the fastest of %d runs each; vantu-cli recognise in the environment as given "
      "(OMP_THREAD_LIMIT %s), tesseract with OMP_THREAD_LIMIT=1 at --psm 3 and --psm 6\n",
      corpus.size(), rounds,
      user_env.contains("OMP_THREAD_LIMIT") ? qPrintable(user_env.value("OMP_THREAD_LIMIT"))
                                            : "unset");

  QStringList kinds;
  for (const auto& sample : corpus) {
    if (!kinds.contains(sample.kind)) kinds << sample.kind;
  }
  std::map<QString, Tally> ours, psm3, psm6;
  Tally all_ours, all3, all6;
  int codes = 0, codes_read = 0, codes_tesseract = 0;
  int indented = 0, indented_exact = 0, indented_tesseract = 0;
  int confusable = 0, confused = 0, confused_tesseract = 0;
  for (std::size_t i = 0; i < corpus.size(); ++i) {
    const Sample& sample = corpus[i];
    std::vector<Run> our_runs, runs3, runs6;
    for (int round = 0; round < rounds; ++round) {
      // Alternate which tool goes first so neither always meets a warm or a cold file cache.
      const auto vantu = [&] {
        our_runs.push_back(run_vantu(vantu_cli, files[i], vantu_envs[sample.languages]));
      };
      const auto theirs = [&] {
        runs3.push_back(run_tesseract(tesseract, files[i], sample.languages, 3, tesseract_env));
        runs6.push_back(run_tesseract(tesseract, files[i], sample.languages, 6, tesseract_env));
      };
      if ((i + round) % 2 == 0) {
        vantu();
        theirs();
      } else {
        theirs();
        vantu();
      }
    }
    const Run our = fastest(our_runs), their3 = fastest(runs3), their6 = fastest(runs6);
    for (auto [tally, total, run, tool] :
         {std::tuple{&ours[sample.kind], &all_ours, &our, "vantu-cli"},
          std::tuple{&psm3[sample.kind], &all3, &their3, "tesseract-3"},
          std::tuple{&psm6[sample.kind], &all6, &their6, "tesseract-6"}}) {
      add(*tally, sample, *run, tool, verbose);
      add(*total, sample, *run, tool, false);
    }
    for (const QString& code : sample.codes) {
      ++codes;
      codes_read += our.lines.contains(code);
      codes_tesseract += their3.lines.contains(code) || their6.lines.contains(code);
    }
    if (sample.indented) {
      ++indented;
      indented_exact += indentation_exact(sample, our.lines);
      indented_tesseract +=
          indentation_exact(sample, their3.lines) || indentation_exact(sample, their6.lines);
    }
    if (sample.kind == "terminal" || sample.kind == "editor") {
      confusable += int(digit_tokens(sample.text).size());
      confused += confusions(sample, our.text);
      confused_tesseract +=
          std::min(confusions(sample, their3.text), confusions(sample, their6.text));
    }
  }

  std::printf("\n%-10s %6s %10s %12s %12s %12s %10s %10s\n", "class", "images", "vantu CER",
              "tess. psm 3", "tess. psm 6", "tess. best", "vantu ms", "tess. ms");
  for (const QString& kind : kinds) {
    const double best = std::min(psm3[kind].rate(), psm6[kind].rate());
    std::printf("%-10s %6zu %9.2f%% %11.2f%% %11.2f%% %11.2f%% %10.0f %10.0f\n", qPrintable(kind),
                ours[kind].millis.size(), 100 * ours[kind].rate(), 100 * psm3[kind].rate(),
                100 * psm6[kind].rate(), 100 * best, median(ours[kind].millis),
                std::min(median(psm3[kind].millis), median(psm6[kind].millis)));
  }
  const double their_time = std::min(median(all3.millis), median(all6.millis));
  std::printf("%-10s %6zu %9.2f%% %11.2f%% %11.2f%% %11.2f%% %10.0f %10.0f\n", "all",
              all_ours.millis.size(), 100 * all_ours.rate(), 100 * all3.rate(), 100 * all6.rate(),
              100 * std::min(all3.rate(), all6.rate()), median(all_ours.millis), their_time);
  std::printf("\ncodes decoded exactly: vantu %d of %d, tesseract %d\n", codes_read, codes,
              codes_tesseract);
  std::printf("code samples with exact indentation: vantu %d of %d, tesseract %d\n", indented_exact,
              indented, indented_tesseract);
  std::printf(
      "tokens with digits (hashes, numbers, identifiers) not read exactly in terminals and the "
      "editor: vantu %d of %d, tesseract %d\n",
      confused, confusable, confused_tesseract);
  std::printf("time ratio (median per image, vantu / tesseract's faster segmentation): %.2f\n",
              ratio(median(all_ours.millis), their_time));
  return 0;
}
