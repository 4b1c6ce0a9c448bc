// A system library opened the first time one of its functions is needed, for the libraries only
// some commands use (the archive library, the digest library): each one linked into a program
// costs every start of it the loading of the library and of what it links in turn.
#pragma once

#include <QLibrary>
#include <mutex>
#include <string>

namespace vantu {

class LazyLibrary {
 public:
  // lib<name>.so.<major>; the major version is the one of the headers the caller is built with.
  LazyLibrary(const char* name, int major) : m_name(name), m_library(name, major) {}

  // The function `symbol` of the library, of the type F (the declaration in its header). The
  // library stays loaded for the life of the process. Throws Error "cannot load lib<name>: …"
  // when the library or the function is missing. Thread-safe.
  template <typename F>
  F function(const char* symbol) {
    return reinterpret_cast<F>(resolve(symbol));
  }

 private:
  QFunctionPointer resolve(const char* symbol);

  std::string m_name;
  std::mutex m_mutex;
  QLibrary m_library;
};

}  // namespace vantu

// The function `name` of a LazyLibrary, typed as its declaration: LAZY_CALL(libzip(),
// zip_fread)(…).
#define LAZY_CALL(library, name) ((library).function<decltype(&::name)>(#name))
