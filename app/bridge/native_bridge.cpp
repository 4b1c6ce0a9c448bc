#include "app/bridge/native_bridge.h"

#include <QPointer>

namespace vantu::app {

NativeBridge::NativeBridge(QString label, CommandTable& commands, EventHub& events, QObject* parent)
    : QObject(parent), m_label(std::move(label)), m_commands(commands), m_events(events) {}

void NativeBridge::call(int callId, const QString& name, const QString& argsJson) {
  Args args = Args::from_bytes({});
  try {
    args = Args::from_json_text(argsJson);
  } catch (const ArgError& error) {
    Q_EMIT answered(
        callId, false,
        QString::fromStdString(json::dump(rejection_message(name.toStdString(), error))));
    return;
  }
  dispatch(callId, name, std::move(args));
}

void NativeBridge::callBytes(int callId, const QString& name, const QString& base64) {
  auto decoded =
      QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) {
    const ArgError error{{}, "the body is not valid base64"};
    Q_EMIT answered(
        callId, false,
        QString::fromStdString(json::dump(rejection_message(name.toStdString(), error))));
    return;
  }
  dispatch(callId, name, Args::from_bytes(std::move(*decoded)));
}

void NativeBridge::dispatch(int call_id, const QString& name, Args args) {
  // The window may close while a task runs; its answer then has nowhere to go.
  QPointer<NativeBridge> self(this);
  m_commands.dispatch(name.toStdString(), std::move(args), [self, call_id](const Answer& answer) {
    if (self) Q_EMIT self->answered(call_id, answer.ok, QString::fromStdString(answer.json));
  });
}

void NativeBridge::emitAll(const QString& name, const QString& payloadJson) {
  m_events.emit_all(name, payloadJson);
}

void NativeBridge::emitTo(const QString& label, const QString& name, const QString& payloadJson) {
  m_events.emit_to(label, name, payloadJson);
}

}  // namespace vantu::app
