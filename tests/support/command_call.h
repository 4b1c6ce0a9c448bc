// Test helper: runs one command of a table to its answer, turning the event loop meanwhile, as a
// page's call would.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <optional>
#include <string>

#include "app/bridge/command_table.h"

namespace vantu::app::testing {

// Turns the event loop until `done` holds or ten seconds have passed.
template <typename Done>
bool turn_until(const Done& done) {
  QDeadlineTimer deadline(10000);
  while (!done() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return done();
}

// A page of the window "main" whose events go nowhere.
inline Caller main_page(std::int64_t call_id = 1) { return Caller{"main", call_id, {}}; }

inline Answer call(CommandTable& table, const std::string& name, const QString& body,
                   const Caller& caller = main_page()) {
  std::optional<Answer> answer;
  table.dispatch(
      name, [&body] { return Args::from_json_text(body); }, caller,
      [&answer](Answer a) { answer = std::move(a); });
  EXPECT_TRUE(turn_until([&answer] { return answer.has_value(); }))
      << name << " was never answered";
  return answer.value_or(Answer{});
}

// The JSON result of a call that must succeed.
inline json::Json result(CommandTable& table, const std::string& name, const json::Json& args) {
  const Answer answer = call(table, name, QString::fromStdString(json::dump(args)));
  EXPECT_TRUE(answer.ok) << name << ": " << answer.json;
  return answer.ok ? json::parse(answer.json) : json::Json();
}

}  // namespace vantu::app::testing
