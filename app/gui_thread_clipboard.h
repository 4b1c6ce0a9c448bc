// The system clipboard for work that runs on a worker thread (a capture's flow copies when it has
// saved): each write is handed to the GUI thread, where the clipboard lives, and the worker waits
// for it to be done.
#pragma once

#include <functional>
#include <stop_token>

#include "core/store/clipboard.h"

namespace vantu::app {

class GuiThreadClipboard : public store::Clipboard {
 public:
  // Writes go to `gui_clipboard` (GUI thread only), which must outlive every write. A wait is
  // given up when `stop` is requested, so a job stopped at exit never waits on a GUI thread that
  // waits for it.
  GuiThreadClipboard(store::Clipboard& gui_clipboard, std::stop_token stop);

  // Throw what the GUI thread's write throws, and StoppedError when the wait is given up. From
  // the GUI thread itself the write happens at once.
  void writeText(const QString& text) override;
  void writeHtml(const QString& html, const QString& alternative) override;

 private:
  void on_gui_thread(std::function<void()> write);

  store::Clipboard& m_clipboard;
  std::stop_token m_stop;
};

}  // namespace vantu::app
