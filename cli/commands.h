// The commands of vantu-cli. Each takes the arguments after its own name and returns the exit
// status; errors it does not handle itself are turned into a message and status 1 by main.
#pragma once

#include <QStringList>

namespace vantu::cli {

int model_status_command(const QStringList& args);
int model_download_command(const QStringList& args);
int recognise_command(const QStringList& args);
int render_command(const QStringList& args);
int capture_command(const QStringList& args);

}  // namespace vantu::cli
