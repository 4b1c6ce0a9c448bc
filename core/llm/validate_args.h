// The allow-list of extra runner arguments. Callers choose sampling settings only: the model,
// prompt and schema files are set by run_llama itself and can never be overridden.
#pragma once

#include <QString>
#include <QStringList>

namespace vantu::llm {

// Passes when every element is an allowed switch ("-no-cnv", "--no-display-prompt",
// "--simple-io", "--no-warmup") or a value flag ("--temp", "-s", "-n", "-c") followed by a number.
// Throws Error "Flag <arg> is not allowed", "A flag is missing its value" or
// "Flag value <value> is not a number", for the first offending element. Thread-safe.
void validate_args(const QStringList& args);

// Whether the text reads as a 64-bit floating-point number: optional sign, digits with an optional
// point and fraction (at least one digit), optional exponent; or inf, infinity, nan in any case.
// No surrounding blanks.
bool is_number(const QString& value);

}  // namespace vantu::llm
