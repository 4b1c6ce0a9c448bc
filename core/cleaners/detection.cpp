#include "core/cleaners/detection.h"

#include "core/base/errors.h"
#include "core/cleaners/catalogue.h"
#include "core/cleaners/cleaner_errors.h"
#include "core/cleaners/copied_items.h"
#include "core/cleaners/found_set.h"
#include "core/cleaners/model_answers.h"
#include "core/cleaners/schemas.h"
#include "core/structure/layout_request.h"

namespace vantu::cleaners {
namespace {

using json::Json;

// Goes into the prompt of each pass, after that pass's own ask.
const QString kCopyExactly = QStringLiteral(
    "Copy each one exactly as written, character for character, with the id of its passage and "
    "its kind. Skip words in square brackets and names like \"Person A\": they are already "
    "hidden. If there is nothing, return an empty list.");

// The id is limited to the batch's passages and the kind to the pass's kinds. The text is a free
// string, which is why ask_for_copies has to look it up in the passages.
Json found_schema(const Passages& batch, const QStringList& kinds) {
  Json properties = Json::object();
  properties["id"] = id_schema(batch);
  properties["text"] = type_schema("string");
  properties["kind"] = enum_schema(kinds);
  return object_schema(
      {"found"},
      {{"found", array_schema(object_schema({"id", "text", "kind"}, std::move(properties)))}});
}

// What a set of confirmations needs: "date of birth" only.
bool needs_confirmation(const QString& kind) { return kind == "date of birth"; }

}  // namespace

// The list is built on the first call and then shared. The personal cleaner has two passes: names
// alone, then `personal_kinds().mid(1)`, which leaves out the first kind, so the order of that
// list matters here.
const std::vector<ExtractionPass>& extractionPasses() {
  static const std::vector<ExtractionPass> passes = {
      {kSecrets, secret_kinds(),
       QStringLiteral(
           "List every secret in the passages below: passwords, passcodes and PINs, API keys, "
           "access tokens, private keys, signing or client secrets, recovery codes, connection "
           "strings that contain a password, and IP addresses. Copy only the secret value "
           "itself, not the words around it."),
       QStringLiteral("[0] Log in as ops with the password pink-Meadow4, or use token "
                      "4d8e0b6a5c."),
       QStringLiteral("{\"found\":[{\"id\":0,\"text\":\"pink-Meadow4\",\"kind\":\"password\"},"
                      "{\"id\":0,\"text\":\"4d8e0b6a5c\",\"kind\":\"token\"}]}"),
       QStringLiteral("secrets")},
      {kPersonal, QStringList{QStringLiteral("name")},
       QStringLiteral("List every person's name in the passages below: full names, first names on "
                      "their own and surnames on their own. Only people: not companies, products, "
                      "places, teams or job titles."),
       QStringLiteral("[0] Ask Tom Reed or Ana at Globex about the Paris office.\n[1] Reed said "
                      "the board agreed."),
       QStringLiteral("{\"found\":[{\"id\":0,\"text\":\"Tom Reed\",\"kind\":\"name\"},{\"id\":0,"
                      "\"text\":\"Ana\",\"kind\":\"name\"},{\"id\":1,\"text\":\"Reed\",\"kind\":"
                      "\"name\"}]}"),
       QStringLiteral("personal details")},
      {kPersonal, personal_kinds().mid(1),
       QStringLiteral(
           "List every personal contact or identity detail in the passages below: email "
           "addresses, phone numbers, street or postal addresses, ID numbers (passport, national "
           "insurance, social security, tax, licence, employee), payment card numbers, bank "
           "account numbers and dates of birth. A date only counts if it is someone's date of "
           "birth, never a deadline or a meeting. Names are not needed."),
       QStringLiteral("[0] Reach me on 020 7946 0018 or at 5 Kings Way, Bristol BS1 4DJ. Due by "
                      "9 May."),
       QStringLiteral("{\"found\":[{\"id\":0,\"text\":\"020 7946 0018\",\"kind\":\"phone\"},{"
                      "\"id\":0,\"text\":\"5 Kings Way, Bristol BS1 4DJ\",\"kind\":\"address\"}]}"),
       QStringLiteral("personal details")},
  };
  return passes;
}

// Leaves `drop_missing_at_last` at false, so a text that is still not found at the second attempt
// fails the check instead of being dropped. Items that are found but fail the filter below are
// left out without another attempt.
std::vector<Detail> extractDetails(const ExtractionPass& pass, const Passages& batch,
                                   llm::ModelRunner& runner) {
  CopyRequest request;
  request.system = QString::fromUtf8(kDetectionSystemPrompt);
  request.asks = {pass.ask, kCopyExactly, QStringLiteral("Example passages:"),
                  pass.example_passages, "Example answer: " + pass.example_answer};
  request.schema = found_schema(batch, pass.kinds);
  request.maxTokens = 1024;
  request.list = "found";
  request.no_list = QStringLiteral("the answer had no list");
  request.missing_noun = QStringLiteral("item(s)");
  request.cleaner = pass.cleaner;
  request.failure = "Couldn't check this for " + pass.what;

  std::vector<Detail> kept;
  for (const CopiedItem& item : ask_for_copies(request, batch, runner)) {
    Detail detail{item.value, string_member(item.item, "kind").value_or(QString())};
    // The kind is checked again although the schema lists the allowed ones. An item without a kind
    // gets an empty string, which the list of kinds does not hold, and is dropped.
    if (pass.kinds.contains(detail.kind) && !isStandIn(detail.value) &&
        validateFound(detail.kind, detail.value)) {
      kept.push_back(std::move(detail));
    }
  }
  return kept;
}

// Puts the items as questions numbered from 0 in a single request, and maps each number answered
// yes back to its item's value. There is no second attempt here. A question without a yes counts
// as a no, and items with the same value share one yes.
QSet<QString> confirmDetails(const Passages& batch, const std::vector<Detail>& items,
                             llm::ModelRunner& runner) {
  const int count = int(items.size());
  Json numbers = Json::array();
  for (int n = 0; n < count; ++n) numbers.push_back(n);
  Json properties = Json::object();
  properties["n"] = Json::object({{"type", "integer"}, {"enum", numbers}});
  properties["yes"] = type_schema("boolean");
  Json answers = array_schema(object_schema({"n", "yes"}, std::move(properties)));
  // Equal limits ask for as many answers as there are questions, but do not stop a number from
  // coming twice; one yes for it is then enough.
  answers["minItems"] = count;
  answers["maxItems"] = count;

  QStringList lines = {QStringLiteral(
      "For each numbered question, answer yes only if the passages clearly say so.")};
  for (int n = 0; n < count; ++n) {
    const QString note = needs_confirmation(items[n].kind)
                             ? QStringLiteral(
                                   " (the day someone was born, not a deadline, "
                                   "meeting or other date)")
                             : QString();
    // For item 0 this gives `0. Is "3 June 1980" a date of birth (the day someone was born,
    // ...)?`.
    lines.append(QString::number(n) + ". Is \"" + items[n].value + "\" a " + items[n].kind + note +
                 u'?');
  }
  // The empty string is kept here and puts a blank line before `JSON:`.
  lines << QStringLiteral("PASSAGES:") << formatPassages(batch) << QString()
        << QStringLiteral("JSON:");
  structure::RequestOptions options;
  options.system = QString::fromUtf8(kConfirmSystemPrompt);
  options.user = lines.join(u'\n');
  options.schema = object_schema({"answers"}, {{"answers", std::move(answers)}});
  options.maxTokens = 512;
  const QString answer = runner.run(structure::buildModelRequest(options), {});

  Json parsed;
  const Json* list = nullptr;
  try {
    parsed = parseModelJson(answer);
    list = list_member(parsed, "answers");
  } catch (const Error& error) {
    throw CleanerError(kPersonal, "Couldn't check this for personal details: " +
                                      QString::fromStdString(error.message()) +
                                      ". Nothing was copied.");
  }
  QSet<QString> confirmed;
  // An answer that parses but has no list confirms nothing.
  if (list == nullptr) return confirmed;
  for (const Json& entry : *list) {
    const auto n = int_member(entry, "n");
    const auto yes = entry.is_object() ? entry.find("yes") : entry.end();
    // The range check must come before `items[*n]`, since the number is the model's own.
    if (!n || *n < 0 || *n >= count || !entry.is_object() || yes == entry.end()) continue;
    // Only the JSON value true counts; a string such as "yes" does not.
    if (yes->is_boolean() && yes->get<bool>()) confirmed.insert(items[*n].value);
  }
  return confirmed;
}

void run_detection_stage(CleaningRun& run) {
  const bool secrets = run.chosen(kSecrets);
  const bool personal = run.chosen(kPersonal);
  run.set_cleaner(secrets ? kSecrets : kPersonal);
  run.report_progress();

  // One set serves the patterns and the model passes. It keeps the first entry for a value, so the
  // kind a pattern gave wins over a later one from the model.
  FoundSet found;
  for (const auto& passage : run.passages()) {
    for (const auto& detail : detectDetails(run.text(passage.id), secrets, personal)) {
      found.add(detail.value, detail.kind);
    }
  }

  llm::ModelRunner& guarded = run.guarded();
  for (const auto& pass : extractionPasses()) {
    if (!run.chosen(pass.cleaner.toUtf8().constData())) continue;
    run.set_cleaner(pass.cleaner);
    // No text is hidden inside this loop, so later passes read the same wording as the first.
    for (const auto& batch : batchPassages(run.live())) {
      std::vector<Detail> items = extractDetails(pass, batch, guarded);
      std::vector<Detail> to_confirm;
      for (const auto& item : items) {
        if (needs_confirmation(item.kind)) to_confirm.push_back(item);
      }
      if (!to_confirm.empty()) {
        // The confirmation is an extra model call, made only for batches with a date of birth, so
        // it is reported and counted done apart from the batch itself.
        run.report_progress(1);
        const QSet<QString> confirmed = confirmDetails(batch, to_confirm, guarded);
        // Items of other kinds stay whatever the answer was.
        std::erase_if(items, [&confirmed](const Detail& item) {
          return needs_confirmation(item.kind) && !confirmed.contains(item.value);
        });
        run.count_done();
      }
      for (const auto& item : items) found.add(item.value, item.kind);
      run.count_done();
      run.report_progress();
    }
  }

  QStringList texts;
  for (const auto& passage : run.passages()) texts.append(run.text(passage.id));
  // The passages are mapped as one text, so numbering runs across the whole capture: two phones in
  // two passages become `[phone 1]` and `[phone 2]`, not `[phone]` twice.
  const QString joined = texts.join(u'\n');
  const Mapping mapping = found.map(joined);
  run.hide(mapping);
  // Counted from the mapping and not from the texts, which no longer hold the values once `hide`
  // has run.
  run.report.replaced = found.counts_of(mapping);
}

}  // namespace vantu::cleaners
