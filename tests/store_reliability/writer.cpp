// store-writer: saves captures into the store of the current data directory one after another and
// prints each new id on standard output as soon as its save has returned. The reliability test
// kills it at random moments and runs two at once.
// Usage: store-writer COUNT (0: until killed)
#include <QCoreApplication>
#include <QDateTime>
#include <cstdio>
#include <exception>

#include "core/store/captures.h"
#include "core/store/database.h"
#include "tests/support/capture_parts.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  bool ok = false;
  const long long count = argc == 2 ? QString(argv[1]).toLongLong(&ok) : -1;
  if (!ok || count < 0) {
    std::fprintf(stderr, "usage: store-writer COUNT (0: until killed)\n");
    return 2;
  }
  try {
    vantu::store::Database db(vantu::store::Database::default_path());
    for (long long i = 0; count == 0 || i < count; ++i) {
      const QString at = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
      const auto parts = vantu::testing::text_capture(
          at, QString("Capture %1 of process %2: the quarterly report lists every open invoice.")
                  .arg(i)
                  .arg(QCoreApplication::applicationPid()));
      const std::int64_t id = vantu::store::saveCapture(db, parts, vantu::store::Format::Plain);
      std::printf("%lld\n", static_cast<long long>(id));
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "store-writer: %s\n", e.what());
    return 1;
  }
  return 0;
}
