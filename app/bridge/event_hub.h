// Where events go: to every open window or to the window with one label. The payload is the JSON
// text handed to the pages unchanged.
#pragma once

#include <QString>

namespace vantu::app {

class EventHub {
 public:
  virtual ~EventHub() = default;
  // Sends the event to every open window, the sender included. GUI thread only.
  virtual void emit_all(const QString& event, const QString& payload_json) = 0;
  // Sends the event to the window with that label; nothing happens when it is not open. GUI
  // thread only.
  virtual void emit_to(const QString& label, const QString& event, const QString& payload_json) = 0;
};

}  // namespace vantu::app
