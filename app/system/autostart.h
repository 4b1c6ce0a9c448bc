// Launch at login as the XDG autostart entry $XDG_CONFIG_HOME/autostart/app.vantu.desktop (default
// ~/.config/autostart): desktop sessions start every entry there when the user logs in. The entry
// starts this executable with no extra arguments.
#pragma once

#include <QString>

namespace vantu::app {

// The path of the entry. Throws Error when neither XDG_CONFIG_HOME nor HOME is known. Thread-safe.
QString autostart_entry_path();

// The entry's text for the executable at `program`. Pure.
QString autostart_entry(const QString& program);

// Writes the entry for the running executable, replacing an older one. Throws Error with the
// reason when it cannot be written.
void autostart_enable();

// Removes the entry; nothing happens when there is none. Throws Error when it cannot be removed.
void autostart_disable();

// Whether an entry exists that the session would start (not marked Hidden).
bool autostart_is_enabled();

}  // namespace vantu::app
