/*
 * Counts the distinct package and core pairs among the processors the calling thread may run on,
 * unless LLAMA_ARG_THREADS gives a positive number.
 */
#include "core/llm/runner_threads.h"

#include <sched.h>

#include <QFile>
#include <set>
#include <utility>

namespace vantu::llm {
namespace {

QByteArray read_topology(int cpu, const char* name) {
  QFile file(QStringLiteral("/sys/devices/system/cpu/cpu%1/topology/%2").arg(cpu).arg(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

}  // namespace

int runner_threads() {
  bool set = false;
  const int asked = qEnvironmentVariableIntValue("LLAMA_ARG_THREADS", &set);
  // Zero, a negative number or text that is no number falls through to the count.
  if (set && asked > 0) return asked;

  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
  // Core ids can repeat across packages, so the pair identifies a core; two siblings that both
  // read (0, 3) add one entry.
  std::set<std::pair<QByteArray, QByteArray>> cores;
  int cpus = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    ++cpus;
    const QByteArray core = read_topology(cpu, "core_id");
    // Without the topology every allowed processor counts as a core of its own.
    cores.emplace(read_topology(cpu, "physical_package_id"),
                  core.isEmpty() ? QByteArray::number(cpu) : core);
  }
  return std::max<int>(1, cores.empty() ? cpus : int(cores.size()));
}

}  // namespace vantu::llm
