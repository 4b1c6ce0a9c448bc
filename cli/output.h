// How vantu-cli talks: results on standard output, messages on standard error.
#pragma once

#include <QString>
#include <string>

namespace vantu::cli {

// Writes the text and a line feed to standard output.
void print_line(const std::string& text);
void print_line(const QString& text);

// Writes the message and a line feed to standard error and gives exit status 1.
int fail(const std::string& message);

}  // namespace vantu::cli
