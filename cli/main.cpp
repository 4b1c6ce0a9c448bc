// vantu-cli: Vantu without windows. Every command runs the same logic as the desktop app, on the
// same data directory, so it serves scripts, tests and benchmarks alike.
#include <QCoreApplication>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "core/base/errors.h"

namespace vantu::cli {
namespace {

// One row of the command table: find_command matches the name against the command line, main calls
// run, and the other two texts serve only the help and usage output.
struct Command {
  const char* name;  // one or two words
  // Empty for a command that takes none, but not null: synopsis reads its first character.
  const char* arguments;
  const char* summary;
  // Receives only what follows the command's own words; what it returns becomes the exit status of
  // the process.
  int (*run)(const QStringList& args);
};

// Rows are tried in order and the first match runs, so a one-word name placed above a two-word
// name that begins with the same word would hide it. A name may have several rows, one for each
// way to write it, as document has: the rows after the first only add text to the help and the
// usage message, so they must name the same function.
const Command kCommands[] = {
    {"model status", "", "print the state of the on-device model as JSON", model_status_command},
    {"model download", "", "download, verify and install the on-device model (resumes)",
     model_download_command},
    {"recognise", "IMAGE", "print the text lines recognised in an image file as JSON",
     recognise_command},
    {"capture", "IMAGE [--format plain|rich|markdown|visual] [--json] [--no-save] [--clean LIST]",
     "structure an image file as a capture; clean it with the comma-separated cleaners; print "
     "it (cleaned, when cleaned) in that format or as JSON; save it, with its cleaned version, "
     "to the timeline and print its id on stderr",
     capture_command},
    {"document", "FILE [--format plain|rich|markdown|visual] [--json] [--no-save] [--clean LIST]",
     "read a PDF, Word, PowerPoint, Markdown, plain-text or RTF file, structure it like the "
     "documents window, clean it with the comma-separated cleaners, print it in that format or "
     "as JSON and save it to the timeline",
     document_command},
    {"document", "FILE --pages",
     "print what the reader gives (pages, segments, lines with boxes) as JSON, unstructured",
     document_command},
    {"render", "FILE [--format plain|rich|markdown|visual]",
     "print a tree_json file (one part or a list of parts) in that format", render_command},
    {"captures list", "[--search TEXT] [--pinned] [--limit N] [--json]",
     "the timeline, newest first: id, time, kind and title per line, or the records as JSON",
     captures_list_command},
    {"captures show", "ID [--format plain|rich|markdown|visual] [--version cleaned|original]",
     "print what copying the capture puts on the clipboard (default: its saved format, the "
     "cleaned version when there is one)",
     captures_show_command},
    {"captures pin", "ID", "pin a capture: retention and the bulk delete keep it",
     captures_pin_command},
    {"captures unpin", "ID", "unpin a capture", captures_unpin_command},
    {"captures delete", "ID", "delete a capture", captures_delete_command},
    {"captures purge", "",
     "delete unpinned captures older than the retention setting; print how many went",
     captures_purge_command},
    {"clean", "ID|FILE [--cleaners LIST] [--format F] [--json]",
     "clean a stored capture (storing the cleaned version) or a tree_json file (storing "
     "nothing) with the comma-separated cleaners (secrets, personal, company, tone, reword; "
     "default: the cleaners setting); print the cleaned version in format F or as JSON and its "
     "report on stderr",
     clean_command},
    {"settings get", "KEY", "print a setting as the app reads it", settings_get_command},
    {"settings set", "KEY VALUE", "store a setting, refusing a value the app would not read back",
     settings_set_command},
    {"settings languages", "",
     "list the installed recognition languages (code, name, * when chosen) and how to add one",
     settings_languages_command},
};

// The test for an empty argument text keeps a trailing space off a bare command: "model status"
// stays as it is, while "captures pin" becomes "captures pin ID".
std::string synopsis(const Command& command) {
  return *command.arguments ? std::string(command.name) + " " + command.arguments : command.name;
}

void print_help() {
  std::printf(
      "usage: vantu-cli <command> [arguments]\n       vantu-cli --help | --version\n\ncommands:\n");
  for (const auto& command : kCommands) {
    std::printf("  %s\n      %s\n", synopsis(command).c_str(), command.summary);
  }
}

// Status 2 for a command line that cannot run: what is wrong, then every way it is written.
int usage_error(const Command& command, const UsageError& error) {
  std::fprintf(stderr, "vantu-cli %s: %s\n", command.name, error.what());
  const char* lead = "usage:";
  for (const auto& form : kCommands) {
    // Compares the text rather than the pointers, so each row with this name is listed: document
    // gets two lines, the second led by blanks as wide as "usage:".
    if (std::string_view(form.name) != command.name) continue;
    std::fprintf(stderr, "%s vantu-cli %s\n", lead, synopsis(form).c_str());
    lead = "      ";
  }
  return 2;
}

// The command whose words begin the argument list; its own arguments are what follows.
const Command* find_command(const QStringList& args, QStringList& rest) {
  for (const auto& command : kCommands) {
    const QStringList words = QString(command.name).split(' ');
    // With too few words typed, mid() gives a shorter list, so "model" alone matches no row and
    // rest stays untouched. "captures pin 7" matches on two words and leaves "7" in rest.
    if (args.mid(0, words.size()) == words) {
      rest = args.mid(words.size());
      return &command;
    }
  }
  return nullptr;
}

}  // namespace
}  // namespace vantu::cli

int main(int argc, char** argv) {
  using namespace vantu::cli;
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  // The empty check comes first because first() needs a non-empty list. Running without arguments
  // prints the same help but ends with status 2, as a command line that cannot run.
  if (args.isEmpty() || args.first() == "--help" || args.first() == "-h") {
    print_help();
    return args.isEmpty() ? 2 : 0;
  }
  // Matches only as the sole argument; with more words after it, the line falls through to
  // find_command and ends as an unknown command.
  if (args == QStringList{"--version"}) {
    std::printf("vantu-cli %s\n", VANTU_VERSION);
    return 0;
  }
  QStringList rest;
  const Command* command = find_command(args, rest);
  if (!command) {
    std::fprintf(stderr, "vantu-cli: unknown command \"%s\"; see vantu-cli --help\n",
                 qPrintable(args.join(' ')));
    return 2;
  }
  // Commands report failure by throwing, and the exit status is chosen here: 2 for a wrong command
  // line, kStoppedExitStatus for stopped work, 1 for other standard exceptions. The general
  // handler stays last so that it cannot take the two specific cases.
  try {
    return command->run(rest);
  } catch (const UsageError& e) {
    return usage_error(*command, e);
  } catch (const vantu::StoppedError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return vantu::kStoppedExitStatus;
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}
