/*
 * Has glibc's malloc_trim return unused heap pages, with no extra padding kept.
 */
#include "app/system/free_memory.h"

#include <malloc.h>

namespace vantu::app {

void release_free_memory() noexcept { malloc_trim(0); }

}  // namespace vantu::app
