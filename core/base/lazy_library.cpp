#include "core/base/lazy_library.h"

#include "core/base/errors.h"

namespace vantu {

QFunctionPointer LazyLibrary::resolve(const char* symbol) {
  const std::lock_guard lock(m_mutex);
  QFunctionPointer function = m_library.load() ? m_library.resolve(symbol) : nullptr;
  if (!function) {
    throw Error("cannot load lib" + m_name + ": " + m_library.errorString().toStdString());
  }
  return function;
}

}  // namespace vantu
