// The object a page reaches as "native" over its web channel: one per window, knowing the
// window's label. A spare window (its page loaded ahead, hidden) has the label of the window it
// will replace, so the jobs started through a bridge belong to that bridge alone. Pages call
// commands through call (a JSON object of arguments) or callBytes (a raw body sent as base64),
// receive each result through `answered`, and send and receive events.
#pragma once

#include <QObject>
#include <QString>

#include "app/bridge/command_table.h"
#include "app/bridge/event_hub.h"

namespace vantu::app {

class NativeBridge : public QObject {
  Q_OBJECT

 public:
  NativeBridge(QString label, CommandTable& commands, EventHub& events, QObject* parent = nullptr);
  // The window's page is gone: the jobs it started stop.
  ~NativeBridge() override;

  const QString& label() const { return m_label; }
  // The label made unique to this bridge, as in Caller: whose jobs and handed files these are.
  const QString& owner() const { return m_jobs_owner; }

  // Stops the jobs the window's page started: the page is gone or starts afresh, and the new
  // page numbers its jobs from 1 again.
  void abandon_jobs() { m_commands.abandon_jobs(m_jobs_owner); }

  // Delivers an event to this window's page.
  void deliver(const QString& name, const QString& payload_json) {
    Q_EMIT arrived(name, payload_json);
  }

 public Q_SLOTS:
  // Runs command `name` with the JSON object `args_json` ("" or "{}" when it takes none).
  void call(int call_id, const QString& name, const QString& args_json);
  // Runs command `name` whose body is raw bytes, sent as base64.
  void callBytes(int call_id, const QString& name, const QString& base64);
  // Sends an event to every window, this one included.
  void emitAll(const QString& name, const QString& payload_json);
  // Sends an event to the window with that label.
  void emitTo(const QString& label, const QString& name, const QString& payload_json);

 Q_SIGNALS:
  // The result of a call: ok with the result's JSON text, or not ok with the message as a JSON
  // string.
  void answered(int call_id, bool ok, const QString& json);
  // An event for this window (not "event", which would hide QObject::event).
  void arrived(const QString& name, const QString& payload_json);

 private:
  void dispatch(int call_id, const QString& name, const DecodeArgs& decode);

  QString m_label;
  QString m_jobs_owner;  // the label made unique to this bridge: whose jobs these are
  CommandTable& m_commands;
  EventHub& m_events;
};

}  // namespace vantu::app
