// How an HTTP status is shown to people: its code and the standard reason phrase ("404 Not
// Found"), whatever phrase the server itself sent.
#pragma once

#include <string>

namespace vantu::llm {

// "<code> <standard reason phrase>", or the code alone when it has no registered phrase.
std::string http_status_text(int code);

}  // namespace vantu::llm
