// The builder of every model request (llm::ModelRequest): the chat text around a system and a user
// prompt, the JSON schema the runner constrains the answer to, and the runner's arguments. The
// layout request lists the recognised lines by id and asks only for a grouping of those ids;
// cleaners build their own prompts and schemas through the same general builder. Pure functions;
// thread-safe.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/base/json.h"
#include "core/llm/model_runner.h"
#include "core/structure/block_tree.h"

namespace vantu::structure {

// Options of the general builder. The context size is not an option: it is always 8192.
struct RequestOptions {
  std::optional<QString> system;  // the layout system prompt when absent
  QString user;
  json::Json schema;
  double temperature = 0;
  std::int64_t seed = 1;
  std::int64_t maxTokens = 2048;
  // How many characters at the start of `user` are the same in every request of its kind (the
  // instructions before the lines, passages or questions); the system prompt always is.
  qsizetype fixedUser = 0;
};

// Options that replace those of the layout request where given.
struct RequestOverrides {
  std::optional<QString> system;
  std::optional<QString> user;
  std::optional<json::Json> schema;
  std::optional<double> temperature;
  std::optional<std::int64_t> seed;
  std::optional<std::int64_t> maxTokens;
};

inline constexpr char16_t kLayoutSystemPrompt[] =
    u"You are a precise document layout tool. You only group and classify given lines. You never "
    u"write text.";

// The chat text, the schema as compact JSON and the runner arguments of the options. The system
// and user prompts carry outside text (recognised lines, document lines, passages, questions), so
// any control marker of the chat template in them is neutralised first. The request's prefix is
// the chat text up to the end of the fixed part of `user`.
llm::ModelRequest buildModelRequest(const RequestOptions& options);

// The text with every "<|" broken by a zero-width space. The runner reads "<|im_end|>" and its
// kin in a prompt as the model's control tokens, so a line holding one would end a message and
// start another; broken, it reaches the model as plain characters.
QString neutraliseControlMarkers(const QString& text);

// A text the model copied out of a neutralised prompt, as the original spells it.
QString restoreControlMarkers(const QString& text);

// The layout request of the lines: the layout system prompt, a user prompt that lists the lines
// with their positions, and a schema whose line ids are narrowed to the ids of these lines. Its
// fixed part is everything before the "LINES (" header (the rules and the example).
llm::ModelRequest buildLayoutRequest(const std::vector<InputLine>& lines,
                                     const RequestOverrides& overrides = {});

// The runner's output without surrounding whitespace and without a final "[end of text]".
QString cleanModelOutput(const QString& output);

}  // namespace vantu::structure
