// Launch at login as the XDG autostart entry $XDG_CONFIG_HOME/autostart/app.vantu.desktop (default
// ~/.config/autostart): desktop sessions start every entry there when the user logs in. The entry
// starts the desktop app with no extra arguments. Here rather than in the app so that vantu-cli,
// which has no windows, sets it as the settings screen does.
#pragma once

#include <QString>

namespace vantu {

// The path of the entry. Throws Error when neither XDG_CONFIG_HOME nor HOME is known. Thread-safe.
QString autostart_entry_path();

// The entry's text for the executable at `program`. Pure.
QString autostart_entry(const QString& program);

// Writes the entry for the desktop app at `program`, replacing an older one. Throws Error with the
// reason when it cannot be written.
void autostart_enable(const QString& program);

// Removes the entry; nothing happens when there is none. Throws Error when it cannot be removed.
void autostart_disable();

// Whether an entry exists that the session would start: its [Desktop Entry] group says neither
// Hidden=true nor X-GNOME-Autostart-enabled=false.
bool autostart_is_enabled();

}  // namespace vantu
