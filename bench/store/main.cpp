// store_bench: the timeline query of a large store, timed through listCaptures beside the sqlite3
// program running the same statement with the same parameters on the same file, and the time of
// one durable save. Run it with bench/store/run.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

#include "bench/store/corpus.h"
#include "core/base/errors.h"
#include "core/store/captures.h"
#include "core/store/database.h"

namespace vantu::bench {
namespace {

struct Options {
  int captures = 10000;
  int words = 300;
  int rounds = 5;  // each round times both sides `runs` times, so load changes hit both alike
  int runs = 3;
  int saves = 40;
  // Two words that are each in about a third of the captures: together in more than the limit.
  QString search = QStringLiteral("report review");
  int limit = store::kDefaultListLimit;
  QString keep;  // directory to keep the database in; a temporary one otherwise
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double elapsed_ms(const QElapsedTimer& timer) {
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

QString iso_time(qint64 ms_since_epoch) {
  return QDateTime::fromMSecsSinceEpoch(ms_since_epoch, Qt::UTC).toString(Qt::ISODateWithMs);
}

// Fills the store with captures a minute apart, ending now, in one transaction.
void fill(store::Database& db, const Options& options) {
  Corpus corpus(20260301);
  const qint64 end = QDateTime::currentMSecsSinceEpoch();
  QSqlDatabase connection = db.connection();
  connection.transaction();
  for (int i = 0; i < options.captures; ++i) {
    const qint64 at = end - qint64{options.captures - i} * 60'000;
    store::saveCapture(db, corpus.capture(iso_time(at), options.words), store::Format::Plain);
  }
  if (!connection.commit()) throw Error("cannot commit the filled store");
}

// Every capture the search finds, without the limit (SQLite takes a negative limit as none).
qint64 count_matches(store::Database& db, const QString& search) {
  const store::Statement unlimited = store::timeline_query(search, false, -1);
  QSqlQuery count = db.query("SELECT COUNT(*) FROM (" + unlimited.sql + ")", unlimited.params);
  return count.next() ? count.value(0).toLongLong() : 0;
}

// Times listCaptures `runs` times; each run must give `rows` records.
void time_list_captures(store::Database& db, const Options& options, std::size_t rows,
                        std::vector<double>& times) {
  for (int run = 0; run < options.runs; ++run) {
    QElapsedTimer timer;
    timer.start();
    const auto records = store::listCaptures(db, options.search, false, options.limit);
    times.push_back(elapsed_ms(timer));
    if (records.size() != rows) throw Error("listCaptures gave a different number of rows");
  }
}

// A parameter as the sqlite3 program's ".parameter set" takes it: an SQL literal.
QString sql_literal(const QVariant& value) {
  if (value.typeId() == QMetaType::QString) {
    return "'" + value.toString().replace("'", "''") + "'";
  }
  return value.toString();
}

QByteArray run_sqlite3(const QString& db_path, const QString& script) {
  QProcess sqlite3;
  sqlite3.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), db_path});
  if (!sqlite3.waitForStarted())
    throw Error("cannot start sqlite3: " + sqlite3.errorString().toStdString());
  sqlite3.write(script.toUtf8());
  sqlite3.closeWriteChannel();
  sqlite3.waitForFinished(-1);
  if (sqlite3.exitStatus() != QProcess::NormalExit || sqlite3.exitCode() != 0) {
    throw Error("sqlite3 failed: " + sqlite3.readAllStandardError().toStdString());
  }
  return sqlite3.readAllStandardOutput();
}

// The same statement run `runs` times (after one warm-up) in one sqlite3 process, each timed by
// the program itself, its rows written to /dev/null.
void time_sqlite3(const QString& db_path, const Options& options, std::vector<double>& times) {
  const store::Statement query = store::timeline_query(options.search, false, options.limit);
  QString script = QStringLiteral(".output /dev/null\n");
  for (qsizetype i = 0; i < query.params.size(); ++i) {
    script +=
        QStringLiteral(".parameter set ?%1 %2\n").arg(i + 1).arg(sql_literal(query.params[i]));
  }
  script += query.sql + ";\n.timer on\n";
  for (int run = 0; run < options.runs; ++run) script += query.sql + ";\n";
  const QString out = QString::fromUtf8(run_sqlite3(db_path, script));
  const std::size_t before = times.size();
  static const QRegularExpression real(QStringLiteral("^Run Time: real ([0-9.]+)"),
                                       QRegularExpression::MultilineOption);
  for (auto match = real.globalMatch(out); match.hasNext();) {
    times.push_back(match.next().captured(1).toDouble() * 1000);
  }
  if (times.size() - before != static_cast<std::size_t>(options.runs)) {
    throw Error("unexpected sqlite3 output: " + out.left(300).toStdString());
  }
}

// How long the sqlite3 program takes to start, open the file and end: shown, not counted.
double sqlite3_start_ms(const QString& db_path) {
  std::vector<double> times;
  for (int i = 0; i < 5; ++i) {
    QElapsedTimer timer;
    timer.start();
    run_sqlite3(db_path, QStringLiteral("SELECT 1;\n"));
    times.push_back(elapsed_ms(timer));
  }
  return median(times);
}

std::vector<double> time_saves(store::Database& db, const Options& options) {
  Corpus corpus(7);
  std::vector<double> times;
  for (int i = 0; i < options.saves; ++i) {
    const auto parts = corpus.capture(iso_time(QDateTime::currentMSecsSinceEpoch()), options.words);
    QElapsedTimer timer;
    timer.start();
    store::saveCapture(db, parts, store::Format::Plain);
    times.push_back(elapsed_ms(timer));
  }
  return times;
}

int run(const Options& options) {
  QTemporaryDir temporary;
  const QString dir = options.keep.isEmpty() ? temporary.path() : options.keep;
  const QString path = dir + "/vantu.db";
  QFile::remove(path);
  store::Database db(path);

  QElapsedTimer fill_timer;
  fill_timer.start();
  fill(db, options);
  const double fill_s = elapsed_ms(fill_timer) / 1000;
  const qint64 matches = count_matches(db, options.search);
  db.execute("PRAGMA wal_checkpoint(TRUNCATE)");

  const std::size_t rows = store::listCaptures(db, options.search, false, options.limit).size();
  std::vector<double> our_times;
  std::vector<double> their_times;
  for (int round = 0; round < options.rounds; ++round) {
    time_list_captures(db, options, rows, our_times);
    time_sqlite3(path, options, their_times);
  }
  const double ours = median(our_times);
  const double theirs = median(their_times);
  const double start = sqlite3_start_ms(path);
  const double save = median(time_saves(db, options));

  std::printf("store: %d captures of about %d words, %.0f MB, filled in %.1f s\n", options.captures,
              options.words, static_cast<double>(QFileInfo(path).size()) / 1e6, fill_s);
  std::printf(
      "timeline search \"%s\": %lld captures match, limit %d gives %zu rows; median of "
      "%d runs\n\n",
      qPrintable(options.search), matches, options.limit, rows, options.rounds * options.runs);
  std::printf("  %-42s %9.2f ms\n", "listCaptures (records with parsed trees)", ours);
  std::printf("  %-42s %9.2f ms   (start-up %.1f ms, not counted)\n",
              "same statement, sqlite3 program", theirs, start);
  std::printf("  %-42s %9.2fx   (target at most 1.5x)\n\n", "ratio", ours / theirs);
  std::printf("  %-42s %9.2f ms   (median of %d; target under 5 ms)\n",
              "saveCapture, one durable commit", save, options.saves);
  return 0;
}

}  // namespace
}  // namespace vantu::bench

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  vantu::bench::Options options;
  const QStringList args = app.arguments().mid(1);
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    const bool has_value = i + 1 < args.size();
    if (arg == "--captures" && has_value) {
      options.captures = args[++i].toInt();
    } else if (arg == "--rounds" && has_value) {
      options.rounds = args[++i].toInt();
    } else if (arg == "--search" && has_value) {
      options.search = args[++i];
    } else if (arg == "--keep" && has_value) {
      options.keep = args[++i];
    } else {
      std::fprintf(stderr,
                   "usage: store_bench [--captures N] [--rounds N] [--search TEXT] [--keep DIR]\n");
      return 2;
    }
  }
  if (options.captures < 1 || options.rounds < 1) {
    std::fprintf(stderr, "store_bench: --captures and --rounds take a positive number\n");
    return 2;
  }
  try {
    return vantu::bench::run(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "store_bench: %s\n", e.what());
    return 1;
  }
}
