// The commands of vantu-cli. Each takes the arguments after its own name and returns the exit
// status; main turns a UsageError into status 2, a StoppedError into its message and status 130
// (kStoppedExitStatus), and any other error it does not handle itself into a message and status
// 1.
#pragma once

#include <QStringList>
#include <cstdint>

#include <stop_token>
#include <vector>

#include "core/structure/block_tree.h"

namespace vantu::cli {

int model_status_command(const QStringList& args);
int model_download_command(const QStringList& args);
int recognise_command(const QStringList& args);
int render_command(const QStringList& args);
int document_command(const QStringList& args);
int capture_command(const QStringList& args);
int captures_list_command(const QStringList& args);
int captures_show_command(const QStringList& args);
int captures_pin_command(const QStringList& args);
int captures_unpin_command(const QStringList& args);
int captures_delete_command(const QStringList& args);
int captures_purge_command(const QStringList& args);
int settings_get_command(const QStringList& args);
int settings_set_command(const QStringList& args);
int settings_languages_command(const QStringList& args);
int clean_command(const QStringList& args);

// Cleans the parts with the given cleaner ids through the model runner, showing progressLine on
// standard error, and gives the cleaned version. Throws what cleanParts throws.
structure::CleanedVersion clean_with_progress(const std::vector<structure::CapturePart>& parts,
                                              const QStringList& ids, std::stop_token stop);

}  // namespace vantu::cli
