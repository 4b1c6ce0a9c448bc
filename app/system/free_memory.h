// Handing freed heap memory back to the system.
#pragma once

namespace vantu::app {

// Freed heap memory stays with the process until the allocator gives it back; a closed capture or
// page frees tens of megabytes at once, which an idle tray application should not keep. Call on
// the event loop after the objects are gone; never fails.
void release_free_memory() noexcept;

}  // namespace vantu::app
