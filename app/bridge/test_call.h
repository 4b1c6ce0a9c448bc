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

inline Answer call(CommandTable& table, const std::string& name, const QString& body) {
  std::optional<Answer> answer;
  table.dispatch(name, Args::from_json_text(body), [&answer](Answer a) { answer = std::move(a); });
  QDeadlineTimer deadline(10000);
  while (!answer && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  EXPECT_TRUE(answer.has_value()) << name << " was never answered";
  return answer.value_or(Answer{});
}

// The JSON result of a call that must succeed.
inline json::Json result(CommandTable& table, const std::string& name, const json::Json& args) {
  const Answer answer = call(table, name, QString::fromStdString(json::dump(args)));
  EXPECT_TRUE(answer.ok) << name << ": " << answer.json;
  return answer.ok ? json::parse(answer.json) : json::Json();
}

}  // namespace vantu::app::testing
