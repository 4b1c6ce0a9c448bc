#include "core/base/errors.h"

namespace vantu {

// The cause is kept, not thrown: the check that asks for a throw does not know exception_ptr.
Error::Error(std::string message, std::string code, std::exception_ptr cause)
    : m_message(std::move(message)),
      m_code(std::move(code)),
      m_cause(std::move(cause)) {}  // NOLINT(bugprone-throw-keyword-missing)

std::string message_of(const std::exception_ptr& error) {
  if (!error) return {};
  // An exception_ptr cannot be inspected directly, so it is rethrown and caught.
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Something went wrong";
  }
}

std::string root_message_of(const std::exception_ptr& error) {
  std::exception_ptr root = error;
  for (;;) {
    try {
      if (root) std::rethrow_exception(root);
    } catch (const Error& e) {
      if (e.cause()) {
        root = e.cause();
        continue;
      }
    } catch (...) {
    }
    return message_of(root);
  }
}

}  // namespace vantu
