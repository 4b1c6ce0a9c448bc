// The commands the pages may call, registered into the one command table: the application's own
// (windows, capture, shortcuts, system services, the model, recognition), the desktop services
// the pages use directly (clipboard, launch at login, opening addresses), and the engine commands
// that expose the store, structuring and rendering.
#pragma once

#include "app/app_state.h"
#include "app/bridge/command_table.h"
#include "app/handed_files.h"
#include "core/llm/model_runner.h"

namespace vantu::store {
class Clipboard;
class Database;
}  // namespace vantu::store

namespace vantu::app {

class Appearance;
class Capture;
class DisplayReader;
class Shortcuts;
class SystemClipboard;
class Windows;

// What the commands act on; everything lives as long as the table.
struct AppServices {
  CaptureState& capture_state;
  Capture& capture;
  Windows& windows;
  Shortcuts& shortcuts;
  SystemClipboard& clipboard;
  store::Database& db;
  Appearance& appearance;
  DisplayReader& displays;
  llm::ModelRunner& runner;
};

// The commands of the application shell, capture (with the capture's flow), system services, the
// model and recognition, and the desktop services. The commands keep a reference to `app`, which
// must outlive the table.
void add_app_commands(CommandTable& table, AppServices& app);

// What the engine commands act on; everything lives as long as the table.
struct EngineServices {
  store::Database& db;
  store::Clipboard& clipboard;  // GUI thread only
  HandedFiles& handed;          // documents are read only when handed to the calling page
  llm::ModelRunner& runner;
};

// The engine commands over the store, the collect session's save, rendering, cleaning and
// documents.
void add_engine_commands(CommandTable& table, EngineServices& engine);

// `read_document_file`: a document read, structured and saved as a capture from its path, as a job
// of kind "reading", refused unless the file was handed to that window's page.
void add_document_commands(CommandTable& table, EngineServices& engine);

}  // namespace vantu::app
