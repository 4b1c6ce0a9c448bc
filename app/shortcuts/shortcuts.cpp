/*
 * Turns the two shortcut texts into requests for the facility and its refusals into conflicts for
 * the page and hints for the tray. The facility may answer inside bind or much later, so each call
 * takes a number from m_latest, and only an answer whose number is still current touches the
 * hints. The rest builds the JSON the pages read, including shell-ready command lines.
 */
#include "app/shortcuts/shortcuts.h"

#include <QRegularExpression>
#include <algorithm>

namespace vantu::app {
namespace {

bool equal_ignoring_ascii_case(const QString& a, const QString& b) {
  const auto lower = [](QChar c) {
    return (c >= 'A' && c <= 'Z') ? QChar(c.unicode() + ('a' - 'A')) : c;
  };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [&lower](QChar x, QChar y) { return lower(x) == lower(y); });
}

bool has_conflict(const std::vector<ShortcutConflict>& conflicts, const QString& action) {
  return std::any_of(conflicts.begin(), conflicts.end(),
                     [&action](const ShortcutConflict& c) { return c.action == action; });
}

// Single quotes keep a shell from interpreting anything inside them, so an apostrophe has to close
// the quotes, stand escaped and reopen them: it's becomes 'it'\''s'. An empty text doesn't match
// the pattern and becomes ''.
QString shell_quoted(const QString& text) {
  static const QRegularExpression kPlain(QStringLiteral("^[A-Za-z0-9_./+-]+$"));
  if (kPlain.match(text).hasMatch()) return text;
  QString quoted = text;
  quoted.replace(QLatin1String("'"), QLatin1String("'\\''"));
  return "'" + quoted + "'";
}

}  // namespace

json::Json shortcut_service(bool available, const QString& program) {
  json::Json out;
  out["available"] = available;
  out["captureCommand"] = (shell_quoted(program) + " --capture").toStdString();
  out["collectCommand"] = (shell_quoted(program) + " --collect").toStdString();
  return out;
}

json::Json to_json(const ShortcutConflict& conflict) {
  json::Json out;
  out["action"] = conflict.action.toStdString();
  out["accelerator"] = conflict.accelerator.toStdString();
  out["reason"] = conflict.reason.toStdString();
  return out;
}

json::Json to_json(const std::vector<ShortcutConflict>& conflicts) {
  // Made an array from the start so that no conflicts gives [].
  json::Json out = json::Json::array();
  for (const ShortcutConflict& conflict : conflicts) out.push_back(to_json(conflict));
  return out;
}

Shortcuts::Shortcuts(ShortcutFacility& facility, OnPress on_press, UpdateHints update_hints)
    : m_facility(facility),
      m_on_press(std::move(on_press)),
      m_update_hints(std::move(update_hints)) {}

void Shortcuts::set_shortcuts(const QString& capture, const QString& collect, Answer answer) {
  // Texts are compared, not key combinations: "Ctrl+G" and "Control+G" count as different here and
  // both go to the facility.
  const bool same = equal_ignoring_ascii_case(capture, collect);
  std::vector<ShortcutRequest> requests{
      {kCaptureAction, kCaptureDescription, capture, [this] { m_on_press(kCaptureAction); }}};
  if (!same) {
    requests.push_back(
        {kCollectAction, kCollectDescription, collect, [this] { m_on_press(kCollectAction); }});
  }
  // Taken before bind, because the facility may run the callback before bind returns. The
  // callbacks hold this, so the object has to outlive its bindings and pending answers.
  const std::uint64_t call = ++m_latest;
  m_facility.bind(std::move(requests), [this, call, same, capture, collect,
                                        answer = std::move(answer)](ShortcutRefusals refusals) {
    std::vector<ShortcutConflict> conflicts;
    // The collect request was never sent in this case, so the loop below finds no refusal for it
    // and can't report it twice.
    if (same) conflicts.push_back({kCollectAction, collect, kSameAsCaptureReason});
    for (const auto& [action, accelerator] :
         {std::pair{kCaptureAction, capture}, std::pair{kCollectAction, collect}}) {
      const auto refusal = refusals.find(action);
      if (refusal != refusals.end()) conflicts.push_back({action, accelerator, refusal->second});
    }
    if (call == m_latest) {
      std::optional<QString> capture_hint;
      std::optional<QString> collect_hint;
      if (!has_conflict(conflicts, kCaptureAction)) capture_hint = capture;
      if (!has_conflict(conflicts, kCollectAction)) collect_hint = collect;
      m_update_hints(capture_hint, collect_hint);
    }
    // A superseded call still gets its own conflicts; only its hints are discarded.
    answer(std::move(conflicts));
  });
}

void Shortcuts::pause_shortcuts() {
  // A registration still waiting for the desktop no longer sets the hints either.
  ++m_latest;
  m_facility.unbind_all();
}

}  // namespace vantu::app
