/*
 * Turns recognised lines, or a caller's own prompt, into the prompt text, schema and argument list
 * of one model run. buildLayoutRequest fills RequestOptions from the overrides, with layout_prompt
 * and layout_schema supplying what they leave open, and buildModelRequest turns those options into
 * the request. The instructions, the example answer and the schema all describe the same answer
 * shape, so a change to one has to be carried into the other two. cleanModelOutput works at the
 * other end, on the text that comes back.
 */
#include "core/structure/layout_request.h"

#include "core/base/text.h"
#include "core/structure/decimal_text.h"
#include "core/structure/text_utils.h"

namespace vantu::structure {
namespace {

using json::Json;

// The zero-width space sits between the two characters, so broken text no longer contains the
// start marker, and restoring can search for exactly the three characters that breaking wrote.
const QString kMarkerStart = QStringLiteral("<|");
const QString kBrokenMarkerStart = QStringLiteral("<\u200B|");

// Each array entry becomes one line of the prompt. Neighbouring literals with no comma between
// them are a single entry, so a lost comma would silently run two instructions together.
constexpr const char16_t* kInstructions[] = {
    u"You group lines of text recognised from a screenshot into document blocks.",
    u"Each input line is: id, TAB, x,y,height (0..1 of the region), TAB, text. Lines are in "
    u"reading order. A short line that sits alone above a paragraph or list, or is taller than "
    u"the lines around it, is a heading and never part of the list below it. List items are the "
    u"repeated short lines under it.",
    u"Return JSON only. You may only group lines by id and classify the groups. You must not "
    u"output any text.",
    u"Block types: heading (with level 1-3), paragraph, list (ordered true or false), table (rows "
    u"= arrays of line ids, one id per cell), code, caption.",
    u"Every line id must appear exactly once: in one block, or in dropped with a short reason such "
    u"as page header, page number, UI chrome.",
    u"Never use an id that is not in the input. Keep the order of the lines. For tables, lineIds "
    u"is the rows flattened in order.",
    u"Work through the lines once, from the first to the last. Each block takes the next unused "
    u"lines; once a line is in a block it is finished and never appears again. A code block holds "
    u"only the code lines, and the sentence after it starts a new paragraph block.",
};

// There is no width here because listing_line prints only x, y and height; layout_prompt fills the
// gap with 0.
struct ExampleLine {
  int id;
  double x, y, h;
  const char16_t* text;
};

// example_answer refers to these ids by number, so the two must change together: 0 to 13 each
// appear in one block there and 14 is dropped, which follows the rule that every id is used
// exactly once.
constexpr ExampleLine kExampleLines[] = {
    {0, 0.050, 0.050, 0.060, u"Meeting notes"},
    {1, 0.050, 0.120, 0.030, u"We agreed to ship on Fri-"},
    {2, 0.050, 0.160, 0.030, u"day and review the results."},
    {3, 0.050, 0.220, 0.045, u"Next steps"},
    {4, 0.070, 0.280, 0.030, u"- Write the changelog"},
    {5, 0.070, 0.320, 0.030, u"- Tag the release"},
    {6, 0.050, 0.400, 0.030, u"Name"},
    {7, 0.500, 0.400, 0.030, u"Owner"},
    {8, 0.050, 0.440, 0.030, u"Docs"},
    {9, 0.500, 0.440, 0.030, u"Ada"},
    {10, 0.050, 0.520, 0.030, u"Run it with:"},
    {11, 0.090, 0.560, 0.028, u"npm run build"},
    {12, 0.090, 0.600, 0.028, u"npm test"},
    {13, 0.050, 0.660, 0.030, u"Then check the output."},
    {14, 0.800, 0.950, 0.025, u"Page 2"},
};

// The example answer. Its keys come in the one order the runner's grammar lets the model write
// them, required keys first in the schema's order: type, lineIds, then level or ordered, then rows.
Json example_answer() {
  auto entry = [](const char* type, std::initializer_list<int> ids) {
    Json block = Json::object();
    block["type"] = type;
    block["lineIds"] = ids;
    return block;
  };
  // Adds its key after entry has set type and lineIds. The value is a Json so that one helper
  // serves both the integer level and the boolean ordered.
  auto with = [&](const char* type, const char* key, Json value, std::initializer_list<int> ids) {
    Json block = entry(type, ids);
    block[key] = std::move(value);
    return block;
  };
  // The ids 6, 7, 8, 9 are the rows [6, 7] and [8, 9] flattened in order, as the table instruction
  // demands.
  Json table = entry("table", {6, 7, 8, 9});
  table["rows"] = Json::array({Json::array({6, 7}), Json::array({8, 9})});
  Json answer = Json::object();
  answer["blocks"] = Json::array({
      with("heading", "level", 1, {0}),
      entry("paragraph", {1, 2}),
      with("heading", "level", 2, {3}),
      with("list", "ordered", false, {4, 5}),
      table,
      entry("paragraph", {10}),
      entry("code", {11, 12}),
      entry("paragraph", {13}),
  });
  answer["dropped"] = Json::array({Json::object({{"lineId", 14}, {"reason", "page number"}})});
  return answer;
}

// Example and real lines both pass through here, so the model sees one format. Tabs separate the
// fields and a newline ends the entry, so the text is normalised first: a tab or line break left
// inside it would look like a new field or line.
QString listing_line(std::int64_t id, const Box& box, const QString& text) {
  return QString::number(id) + u'\t' + fixed_decimals(box.x, 3) + u',' + fixed_decimals(box.y, 3) +
         u',' + fixed_decimals(box.h, 3) + u'\t' + normaliseText(text);
}

// Everything that depends on the input has to stay at or after the LINES header, because
// buildLayoutRequest declares all text before that header to be the same in every request.
QString layout_prompt(const std::vector<InputLine>& lines) {
  QStringList out;
  for (const char16_t* sentence : kInstructions) out.append(QString::fromUtf16(sentence));
  out.append(QString());
  out.append(QStringLiteral("EXAMPLE LINES:"));
  for (const auto& line : kExampleLines) {
    out.append(
        listing_line(line.id, Box{line.x, line.y, 0, line.h}, QString::fromUtf16(line.text)));
  }
  out.append(QStringLiteral("EXAMPLE JSON:"));
  out.append(QString::fromStdString(json::dump(example_answer())));
  out.append(QString());
  // The range is read from the two ends and not computed, so it describes the ids properly only
  // when they ascend. Without lines the header says 0 lines, ids 0 to 0.
  const std::int64_t first = lines.empty() ? 0 : lines.front().id;
  const std::int64_t last = lines.empty() ? 0 : lines.back().id;
  // Each arg call fills the lowest-numbered place still open, so the calls must stay in the order
  // count, first, last.
  out.append(QStringLiteral("LINES (%1 lines, ids %2 to %3, each used exactly once):")
                 .arg(lines.size())
                 .arg(first)
                 .arg(last));
  QStringList listing;
  listing.reserve(lines.size());
  for (const auto& line : lines) listing.append(listing_line(line.id, line.box, line.text));
  out.append(listing.join(u'\n'));
  out.append(QString());
  out.append(QStringLiteral("JSON:"));
  return out.join(u'\n');
}

Json type_schema(const char* type) { return Json::object({{"type", type}}); }

Json array_schema(Json items) {
  return Json::object({{"type", "array"}, {"items", std::move(items)}});
}

// The layout schema with every place that holds a line id limited to the ids of this run.
Json layout_schema(const std::vector<InputLine>& lines) {
  Json ids = Json::array();
  for (const auto& line : lines) ids.push_back(line.id);
  const Json id = Json::object({{"type", "integer"}, {"enum", ids}});

  Json types = Json::array();
  for (BlockType type : kBlockTypes) types.push_back(std::string(block_type_name(type)));
  Json block_properties = Json::object();
  block_properties["type"] = Json::object({{"enum", types}});
  block_properties["level"] = Json::object({{"enum", {1, 2, 3}}});
  block_properties["ordered"] = type_schema("boolean");
  block_properties["lineIds"] = array_schema(id);
  block_properties["rows"] = array_schema(array_schema(id));

  Json dropped_properties = Json::object();
  dropped_properties["lineId"] = id;
  dropped_properties["reason"] = type_schema("string");

  // Properties that are not named in required stay optional. This is how level, ordered and rows
  // can be left out of blocks they do not apply to, though the schema does not tie them to a type.
  auto object_schema = [](std::initializer_list<const char*> required, Json properties) {
    Json out = type_schema("object");
    out["required"] = Json::array();
    for (const char* key : required) out["required"].push_back(key);
    out["properties"] = std::move(properties);
    return out;
  };
  Json properties = Json::object();
  properties["blocks"] = array_schema(object_schema({"type", "lineIds"}, block_properties));
  properties["dropped"] = array_schema(object_schema({"lineId", "reason"}, dropped_properties));
  return object_schema({"blocks", "dropped"}, properties);
}

}  // namespace

// A second pass changes nothing, since the first leaves no start marker behind.
QString neutraliseControlMarkers(const QString& text) {
  if (!text.contains(kMarkerStart)) return text;
  return QString(text).replace(kMarkerStart, kBrokenMarkerStart);
}

// Reverses every broken marker it finds, whoever wrote it.
QString restoreControlMarkers(const QString& text) {
  if (!text.contains(kBrokenMarkerStart)) return text;
  return QString(text).replace(kBrokenMarkerStart, kMarkerStart);
}

llm::ModelRequest buildModelRequest(const RequestOptions& options) {
  const QString system = options.system.value_or(QString::fromUtf16(kLayoutSystemPrompt));
  llm::ModelRequest request;
  // The prompts are neutralised before the template is put around them; doing it on the joined
  // text would break the template's own markers too.
  const QString head = QStringLiteral("<|im_start|>system\n") + neutraliseControlMarkers(system) +
                       QStringLiteral("<|im_end|>\n<|im_start|>user\n");
  const QString user = neutraliseControlMarkers(options.user);
  // A broken marker is one character longer than the original, so fixedUser cannot be added to the
  // prefix directly. The fixed part is cut first and then neutralised. A cut between "<" and "|"
  // still works, because "<" also begins the broken form.
  request.prompt = head + user + QStringLiteral("<|im_end|>\n<|im_start|>assistant\n");
  // The fixed part as the prompt spells it: neutralising a beginning gives a beginning.
  request.prefix =
      head.size() + neutraliseControlMarkers(options.user.left(options.fixedUser)).size();
  request.schema = QString::fromStdString(json::dump(options.schema));
  request.args = {QStringLiteral("--temp"),      shortest_decimal(options.temperature),
                  QStringLiteral("-s"),          QString::number(options.seed),
                  QStringLiteral("-n"),          QString::number(options.maxTokens),
                  QStringLiteral("-c"),          QString::number(llm::kContextSize),
                  QStringLiteral("-no-cnv"),     QStringLiteral("--no-display-prompt"),
                  QStringLiteral("--simple-io"), QStringLiteral("--no-warmup")};
  return request;
}

llm::ModelRequest buildLayoutRequest(const std::vector<InputLine>& lines,
                                     const RequestOverrides& overrides) {
  RequestOptions options;
  options.system = overrides.system.value_or(QString::fromUtf16(kLayoutSystemPrompt));
  options.user = overrides.user ? *overrides.user : layout_prompt(lines);
  options.schema = overrides.schema ? *overrides.schema : layout_schema(lines);
  options.temperature = overrides.temperature.value_or(0);
  options.seed = overrides.seed.value_or(1);
  options.maxTokens = overrides.maxTokens.value_or(2048);
  // The match starts at the newline before the header, and adding 1 keeps that newline in the
  // fixed part. "EXAMPLE LINES:" does not match. A caller's own user prompt keeps the default of
  // 0, even if it contains such a header.
  if (!overrides.user) options.fixedUser = options.user.indexOf(QStringLiteral("\nLINES (")) + 1;
  return buildModelRequest(options);
}

// The first trim brings the marker to the very end, where endsWith can see it; the second removes
// the whitespace that stood before it. One marker at most is removed, and one followed by other
// text stays.
QString cleanModelOutput(const QString& output) {
  static const QString kEndMarker = QStringLiteral("[end of text]");
  QString cleaned = text::trimmed(output);
  if (cleaned.endsWith(kEndMarker)) {
    cleaned.chop(kEndMarker.size());
    cleaned = text::trimmed(cleaned);
  }
  return cleaned;
}

}  // namespace vantu::structure
