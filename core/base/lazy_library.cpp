/*
 * Loads a library on the first resolve and turns a failed load or a missing symbol into an Error.
 * The constructors only record the failure prefix and which library to open.
 */
#include "core/base/lazy_library.h"

#include "core/base/errors.h"
#include "core/base/paths.h"

namespace vantu {

LazyLibrary::LazyLibrary(const char* name, int major)
    : m_failure("cannot load lib" + std::string(name) + ": "), m_library(name, major) {}

LazyLibrary::LazyLibrary(std::string failure, const QString& path)
    : m_failure(std::move(failure)), m_library(path) {}

LazyLibrary LazyLibrary::module(const char* file, const char* what) {
  // Returned without a move, which the mutex member rules out.
  return LazyLibrary(what + std::string(" could not be loaded: "), paths::helper(file));
}

QFunctionPointer LazyLibrary::resolve(const char* symbol) {
  // The lock also covers errorString, so another thread's failed lookup cannot replace the text
  // before it is read.
  const std::lock_guard lock(m_mutex);
  QFunctionPointer function = m_library.load() ? m_library.resolve(symbol) : nullptr;
  if (!function) throw Error(m_failure + m_library.errorString().toStdString());
  return function;
}

}  // namespace vantu
