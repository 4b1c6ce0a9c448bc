/*
 * Runs the ask, parse and check loop for details the model copies out of passages. Each attempt
 * builds the prompt anew, and its answer is taken whole or not at all: items from a failed attempt
 * are never merged into the next. What carries over is the retry note and the last error, which
 * ends up in the CleanerError.
 */
#include "core/cleaners/copied_items.h"

#include "core/base/errors.h"
#include "core/cleaners/cleaner_errors.h"
#include "core/cleaners/model_answers.h"
#include "core/structure/layout_request.h"

namespace vantu::cleaners {
namespace {

using json::Json;

constexpr int kAttempts = 2;

// "\"pink-Meadow4\" in [0]": how the retry note names a text that was not found.
QString quoted_item(const Json& item) {
  // An item without an id is shown as `in [null]`, so even a malformed item can be named in the
  // note.
  const QString text = string_member(item, "text").value_or(QString());
  const auto id = item.is_object() && item.contains("id") ? item["id"] : Json(nullptr);
  return u'"' + text + "\" in [" + QString::fromStdString(json::dump(id)) + u']';
}

}  // namespace

std::vector<CopiedItem> ask_for_copies(const CopyRequest& request, const Passages& batch,
                                       llm::ModelRunner& runner) {
  QString retry_note;
  QString last_error;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    QStringList lines = request.asks;
    lines << retry_note << QStringLiteral("PASSAGES:") << formatPassages(batch)
          << QStringLiteral("JSON:");
    // Drops the retry note while it is empty, and with it any other empty line among the asks.
    lines.removeAll(QString());
    structure::RequestOptions options;
    options.system = request.system;
    options.user = lines.join(u'\n');
    options.schema = request.schema;
    options.maxTokens = request.maxTokens;
    options.temperature = 0;
    // At temperature 0 the new seed is what sets the second attempt apart when the first left no
    // note, as after an answer that did not parse.
    options.seed = 1 + attempt;
    const QString answer = runner.run(structure::buildModelRequest(options), {});

    Json parsed;
    // Points into `parsed`, so `parsed` must outlive the loop over the items.
    const Json* list = nullptr;
    try {
      parsed = parseModelJson(answer);
      list = list_member(parsed, request.list);
    } catch (const Error& error) {
      last_error = QString::fromStdString(error.message());
      continue;
    }
    if (list == nullptr) {
      last_error = request.no_list;
      continue;
    }
    std::vector<CopiedItem> copied;
    QStringList missing;
    for (const Json& item : *list) {
      const auto value = findInPassages(batch, string_member(item, "text").value_or(QString()));
      if (value) {
        copied.push_back(CopiedItem{*value, item});
      } else {
        missing.append(quoted_item(item));
      }
    }
    const bool last_attempt = attempt == kAttempts - 1;
    // An empty list has nothing missing and counts as success.
    if (!missing.isEmpty() && !(last_attempt && request.drop_missing_at_last)) {
      last_error = QString::number(missing.size()) + u' ' + request.missing_noun +
                   " were not in their passage as written";
      retry_note = "Last time these were not in their passage as written: " + missing.join(", ") +
                   ". Copy exactly.";
      continue;
    }
    return copied;
  }
  throw CleanerError(request.cleaner,
                     request.failure + ": " + last_error + ". Nothing was copied.");
}

}  // namespace vantu::cleaners
