// Why a failed run of the model runner failed, in one line, from what it wrote to standard error.
// llama.cpp logs every line as "<time> <level letter> <text>" ("0.00.003.493 E gguf_init_from_file:
// failed to open GGUF file ..."); an error deep in a call is logged again by each caller above it,
// and a run ends with a generic line ("unable to create context"). A refused argument is written
// without that form: "error while handling argument ...", its reason on the next lines, then the
// usage and "to show complete usage, run with -h". An exception nothing caught aborts the program
// before its logger has written anything; the C++ runtime then reports it in a line of its own
// ("  what():  failed to parse grammar"). Pure function; thread-safe.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace vantu::llm {

// The error the runner reported: the refused argument with its reason, joined into one line, or
// else the first error line (level E) that is not one of the generic closing lines, without its
// time and level, or else the message of an exception nothing caught. Nothing when it reported
// none. Invalid UTF-8 is replaced.
std::optional<QString> runner_logged_error(const QByteArray& err);

// The error the runner reported, or else its last line (a final LF or CRLF does not start a new
// one) without time and level where it has them; empty output gives an empty text.
QString runner_failure_reason(const QByteArray& err);

}  // namespace vantu::llm
