// A library opened the first time one of its functions is needed, for the libraries only some
// commands use: a system library (the archive library, the digest library) or a module of this
// program among its helpers (paths::helper: the PDF reader, the HTTP client). Each library linked
// into a program costs every start of it the loading of the library and of what it links in turn.
#pragma once

#include <QLibrary>
#include <mutex>
#include <string>

namespace vantu {

class LazyLibrary {
 public:
  // lib<name>.so.<major>; the major version is the one of the headers the caller is built with.
  // Failures read "cannot load lib<name>: …".
  LazyLibrary(const char* name, int major);

  // The module `file` among the helpers (vantu-pdf.so, paths::helper). Failures read "<what> could
  // not be loaded: …".
  static LazyLibrary module(const char* file, const char* what);

  // The function `symbol` of the library, of the type F (the declaration in its header). The
  // library stays loaded for the life of the process. Throws Error with the failure text above
  // when the library or the function is missing. Thread-safe.
  template <typename F>
  F function(const char* symbol) {
    return reinterpret_cast<F>(resolve(symbol));
  }

 private:
  LazyLibrary(std::string failure, const QString& path);

  QFunctionPointer resolve(const char* symbol);

  std::string m_failure;  // what an error message starts with
  std::mutex m_mutex;
  QLibrary m_library;
};

}  // namespace vantu

// The function `name` of a LazyLibrary, typed as its declaration: LAZY_CALL(libzip(),
// zip_fread)(…).
#define LAZY_CALL(library, name) ((library).function<decltype(&::name)>(#name))
