// The `format` argument of the commands that render or save, decoded by name.
#pragma once

#include "app/bridge/args.h"
#include "core/structure/block_tree.h"

namespace vantu::app {

// The format named by argument `name`. Throws ArgError for a missing or unknown name.
structure::Format format_arg(const Args& args, const char* name = "format");

}  // namespace vantu::app
