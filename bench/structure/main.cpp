// structure_bench: buildTree plus the four renderers on generated captures of 50, 500 and 5,000
// lines, beside the bare JSON parse of the same answers (the floor any validation has to pay).
// Prints the median time per size, the time per line and the growth from 500 to 5,000 lines.
// Exits 1 when 500 lines take 5 ms or more, or 5,000 lines take more than 12 times as long.
// Run it with bench/structure/run.
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "bench/structure/corpus.h"
#include "core/base/json.h"
#include "core/structure/build_tree.h"
#include "core/structure/renderers.h"

namespace vantu::bench {
namespace {

constexpr qint64 kMinimumNs = 1'000'000'000;  // per measurement, so small sizes get many runs
constexpr int kMinimumRuns = 15;

// CPU time of this thread in nanoseconds. The machine may be busy with other work; wall time
// would charge its share of the processor to whichever run it interrupts, and long runs more often.
qint64 thread_cpu_ns() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The median processor time of repeated runs of the work, in milliseconds.
double median_ms(const std::function<void()>& work) {
  std::vector<double> times;
  QElapsedTimer total;
  total.start();
  while (int(times.size()) < kMinimumRuns || total.nsecsElapsed() < kMinimumNs) {
    const qint64 start = thread_cpu_ns();
    work();
    times.push_back(double(thread_cpu_ns() - start) / 1e6);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

struct Row {
  int lines = 0;
  double build = 0;
  double render = 0;
  double parse = 0;
  double total() const { return build + render; }
};

Row measure(int size) {
  const Capture capture = make_capture(size, 20261215u + unsigned(size));
  const structure::BlockTree tree = structure::buildTree(capture.lines, capture.answer);
  Row row;
  row.lines = int(capture.lines.size());
  std::size_t sink = 0;
  row.build =
      median_ms([&] { sink += structure::buildTree(capture.lines, capture.answer).size(); });
  row.render = median_ms([&] {
    for (auto format : structure::kFormats) sink += structure::renderTree(tree, format).text.size();
  });
  const std::string text = capture.answer.toStdString();
  row.parse = median_ms([&] { sink += json::parse(text).size(); });
  if (sink == 0) std::printf("(nothing was built)\n");
  return row;
}

}  // namespace
}  // namespace vantu::bench

int main() {
  using namespace vantu::bench;
  std::printf(
      "buildTree + plain, rich, markdown and visual rendering, median processor time of repeated "
      "runs\n");
  std::printf("peer: the answer's JSON parsed alone (nlohmann::json)\n\n");
  std::printf("%7s %12s %13s %11s %10s %14s %10s\n", "lines", "buildTree ms", "renderers ms",
              "total ms", "us/line", "JSON parse ms", "vs parse");
  std::vector<Row> rows;
  for (int size : {50, 500, 5000}) {
    const Row row = measure(size);
    rows.push_back(row);
    std::printf("%7d %12.3f %13.3f %11.3f %10.2f %14.3f %9.1fx\n", row.lines, row.build, row.render,
                row.total(), row.total() * 1000 / row.lines, row.parse, row.total() / row.parse);
  }
  const double growth = rows[2].total() / rows[1].total();
  const bool linear = growth <= 12;
  const bool fast = rows[1].total() < 5;
  std::printf("\n5,000 lines / 500 lines: %.2fx (target at most 12x)  %s\n", growth,
              linear ? "ok" : "MISSED");
  std::printf("500 lines: %.3f ms (target under 5 ms)  %s\n", rows[1].total(),
              fast ? "ok" : "MISSED");
  return linear && fast ? 0 : 1;
}
