/*
 * Answers a bind without registering anything: each request gets a refusal, and done runs before
 * bind returns.
 */
#include "app/shortcuts/shortcut_facility.h"

#include <exception>

#include "app/shortcuts/accelerator.h"
#include "core/base/errors.h"

namespace vantu::app {

void UnavailableShortcutFacility::bind(std::vector<ShortcutRequest> requests,
                                       std::function<void(ShortcutRefusals)> done) {
  ShortcutRefusals refusals;
  for (const ShortcutRequest& request : requests) {
    try {
      // Parsed only for its exception, so an unreadable text reports its own error instead of
      // m_reason.
      parse_accelerator(request.accelerator);
      refusals[request.action] = m_reason;
    } catch (...) {
      refusals[request.action] = QString::fromStdString(message_of(std::current_exception()));
    }
  }
  done(std::move(refusals));
}

}  // namespace vantu::app
