// What the benchmark's terminals and editor show: a file listing, a git log, df -h and indented
// source code, with the tokens recognisers most often get wrong (permission strings, hashes,
// device names, identifiers with underscores, 1/l and 0/O).
#pragma once

#include <QString>
#include <vector>

namespace vantu::bench {

struct TerminalText {
  const char* name;
  QString text;
  bool indented;  // source code whose indentation is checked
};

const std::vector<TerminalText>& terminal_texts();

}  // namespace vantu::bench
