/*
 * Feeds both kinds of page call into one dispatch and sends each answer back as a signal. The two
 * differ only in the decoding function, which the table runs once it knows the name. Jobs are
 * registered under an owner text made at construction, and the destructor stops them by the same
 * text.
 */
#include "app/bridge/native_bridge.h"

#include <QPointer>
#include <atomic>
#include <cstdint>

namespace vantu::app {

namespace {

// The counter is shared by all bridges and rises with each one: if the first two are both labelled
// "panel", they own "panel#1" and "panel#2".
QString unique_owner(const QString& label) {
  static std::atomic<std::uint64_t> pages{0};
  return label + u'#' + QString::number(++pages);
}

}  // namespace

// The owner is built from m_label, since the parameter has been moved from by then; this relies on
// m_label being declared before m_jobs_owner.
NativeBridge::NativeBridge(QString label, CommandTable& commands, EventHub& events, QObject* parent)
    : QObject(parent),
      m_label(std::move(label)),
      m_jobs_owner(unique_owner(m_label)),
      m_commands(commands),
      m_events(events) {}

NativeBridge::~NativeBridge() { abandon_jobs(); }

void NativeBridge::call(int call_id, const QString& name, const QString& args_json) {
  dispatch(call_id, name, [args_json] { return Args::from_json_text(args_json); });
}

void NativeBridge::callBytes(int call_id, const QString& name, const QString& base64) {
  dispatch(call_id, name, [base64] {
    auto decoded =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw ArgError{{}, "the body is not valid base64"};
    return Args::from_bytes(std::move(*decoded));
  });
}

void NativeBridge::dispatch(int call_id, const QString& name, const DecodeArgs& decode) {
  // The window may close while a task runs; its answer and events then have nowhere to go.
  QPointer<NativeBridge> self(this);
  Caller caller{m_jobs_owner, call_id, [self](const QString& event, const QString& payload_json) {
                  if (self) self->deliver(event, payload_json);
                }};
  m_commands.dispatch(name.toStdString(), decode, caller, [self, call_id](const Answer& answer) {
    if (self) {
      Q_EMIT self->answered(call_id, answer.ok, QString::fromStdString(answer.json));
    }
  });
}

void NativeBridge::emitAll(const QString& name, const QString& payload_json) {
  m_events.emit_all(name, payload_json);
}

void NativeBridge::emitTo(const QString& label, const QString& name, const QString& payload_json) {
  m_events.emit_to(label, name, payload_json);
}

}  // namespace vantu::app
