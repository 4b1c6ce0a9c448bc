/*
 * Stores what an error carries and turns a captured exception back into text.
 */
#include "core/base/errors.h"

namespace vantu {

Error::Error(std::string message, std::string code, std::exception_ptr cause)
    : m_message(std::move(message)), m_code(std::move(code)), m_cause(std::move(cause)) {}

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

}  // namespace vantu
