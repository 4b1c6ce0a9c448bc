// Test helper: a model runner that answers every request through a function of the test's and
// keeps the requests it was given, so code above the runner is checked without any process. Like
// the real runner it refuses to run once the stop is requested, and tells the answer's start
// (the request's answer_started) when it has one; an answer that throws is never started. Not
// thread-safe.
#pragma once

#include <QString>
#include <functional>
#include <stop_token>
#include <utility>
#include <vector>

#include "core/base/errors.h"
#include "core/llm/model_runner.h"

namespace vantu::testing {

class FakeRunner : public llm::ModelRunner {
 public:
  using Answer = std::function<QString(const llm::ModelRequest& request)>;

  // Answers "{}" to everything until answer is set.
  explicit FakeRunner(Answer answer = {}) : answer(std::move(answer)) {}

  QString run(const llm::ModelRequest& request, std::stop_token stop) override {
    if (stop.stop_requested()) throw StoppedError();
    requests.push_back(request);
    QString out = answer ? answer(request) : QStringLiteral("{}");
    if (request.answer_started) request.answer_started();
    return out;
  }

  Answer answer;
  std::vector<llm::ModelRequest> requests;
};

}  // namespace vantu::testing
