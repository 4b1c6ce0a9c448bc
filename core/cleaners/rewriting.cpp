/*
 * Turns each rewritable passage into an accepted rewrite, or stops the run with an error.
 * run_rewriting_stage splits the passages into batches; rewriteBatch sends a batch to the model,
 * tests what comes back and sends failures again together with their problems. A Rewrites value
 * carries the state of one batch: passages leave its pending list only through keep, after passing
 * checkRewrite. For reword, passages still pending after the last attempt get one word-swap
 * request each. Problems in an answer are retried, while failures of the runner itself go straight
 * to the caller.
 */
#include "core/cleaners/rewriting.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "core/base/errors.h"
#include "core/base/text.h"
#include "core/cleaners/catalogue.h"
#include "core/cleaners/cleaner_errors.h"
#include "core/cleaners/model_answers.h"
#include "core/cleaners/regex.h"
#include "core/cleaners/schemas.h"
#include "core/cleaners/stand_ins.h"
#include "core/structure/layout_request.h"
#include "core/structure/text_utils.h"

namespace vantu::cleaners {
namespace {

using json::Json;

// Bounds how many earlier problems a passage carries into its next prompt.
constexpr int kHistoryLength = 4;

// Several cleaners can share one rewrite, but progress and errors name a single one: reword wins
// over tone, and company is named only when neither is chosen.
const char* reported_cleaner(const RewriteOptions& options) {
  return options.reword ? kReword : options.tone ? kTone : kCompany;
}

QString collapsed(const QString& text) { return structure::normaliseText(text); }

QString quoted(const QString& text) { return u'"' + text + u'"'; }

// Keeps the last entries of the history, dropping those the new problems repeat.
QStringList next_history(const QStringList& earlier, const QStringList& problems) {
  // Messages starting with "Only " state a percentage that varies between tries, so two of them
  // may differ as text and still be the same complaint. They are matched by this prefix, which
  // ties the code to the wording checkRewrite uses.
  const bool new_only = std::any_of(problems.begin(), problems.end(),
                                    [](const QString& p) { return p.startsWith("Only "); });
  QStringList history;
  for (const auto& entry : earlier) {
    // A repeated problem is dropped here and comes back with the new ones below, so it counts as
    // recent and appears once.
    if (problems.contains(entry) || (new_only && entry.startsWith("Only "))) continue;
    history.append(entry);
  }
  history += problems;
  // The oldest entries go first: with 3 earlier and 2 new problems, mid(1) leaves the last four.
  return history.mid(std::max<qsizetype>(0, history.size() - kHistoryLength));
}

bool is_word_char(char32_t c) { return c == U'_' || is_letter_or_number(c); }

// The first occurrence of the word, ignoring case, with no letter, number or underscore around
// it; -1 when there is none.
qsizetype whole_word_at(const QString& text, const QString& word) {
  // After a rejected hit the search moves on by one character. Looking for "the" in "other the"
  // finds position 1, rejects it because letters surround it, then accepts position 6.
  for (qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
       at = text.indexOf(word, at + 1, Qt::CaseInsensitive)) {
    if (!is_word_char(code_point_before(text, at)) &&
        !is_word_char(code_point_at(text, at + word.size()))) {
      return at;
    }
  }
  return -1;
}

// Finds a word repeated after a single space, such as "the the". The lookarounds demand whole
// words, so "the then" does not match.
bool has_doubled_word(const QString& text) {
  static const QRegularExpression doubled =
      compile_pattern(u"(?<!\\p{L})(\\p{L}+) \\1(?!\\p{L})", true);
  return doubled.match(text).hasMatch();
}

}  // namespace

// The lines are joined into one prompt, so they must hold together when several cleaners are
// chosen.
QStringList rewriteInstructions(const RewriteOptions& options) {
  QStringList lines;
  if (options.company) {
    lines.append(QStringLiteral(
        "Specific company details in this text have been swapped for generic ones. Make each "
        "passage read naturally as a story about a generic company: smooth any awkward wording "
        "left by the swaps, and replace anything still specific (exact figures, internal names, "
        "precise processes or settings) with a generic equivalent. Never bring a specific detail "
        "back."));
  }
  if (options.tone) {
    // mid makes a copy, so quoting the phrases in place leaves the shared list alone. Only the
    // first 18 are named to the model, which makes the order of stockPhrases part of the prompt.
    QStringList phrases = stockPhrases().mid(0, 18);
    for (auto& phrase : phrases) phrase = quoted(phrase);
    lines.append(
        "Make it read as if a person wrote it, not a language model. Never use em "
        "dashes or en dashes: use commas, full stops or brackets. Avoid stock phrases "
        "such as " +
        phrases.join(", ") +
        ". No lists of three added for rhythm, no rhetorical questions, fewer adverbs, "
        "plain verbs. Mix short and long sentences. Use contractions where they sound "
        "natural.");
  }
  if (options.reword) {
    lines.append(QStringLiteral(
        "Reword it: change at least one word in five (aim for a quarter of the words) using "
        "synonyms, a different order of clauses and a different sentence structure, while keeping "
        "the meaning."));
  }
  return lines;
}

// Builds one prompt and one answer schema for the whole group and maps the answer back by passage
// id. An unreadable answer is returned in `error` rather than thrown, so that the caller can treat
// it as a problem to retry.
RewriteAnswer requestRewrite(const Passages& group, const RewriteOptions& options,
                             llm::ModelRunner& runner, int attempt,
                             const std::map<int, QStringList>& history) {
  Json properties = Json::object();
  properties["id"] = id_schema(group);
  properties["text"] = type_schema("string");
  Json list = array_schema(object_schema({"id", "text"}, std::move(properties)));
  // Equal bounds ask for as many entries as there are passages. The count alone does not rule out
  // a repeated or absent id; the reading loop below and candidate_of deal with those.
  list["minItems"] = group.size();
  list["maxItems"] = group.size();

  QStringList lines = {QStringLiteral("Rewrite each passage below.")};
  lines += rewriteInstructions(options);
  lines << QStringLiteral("Always:")
        << QStringLiteral(
               "- Keep the meaning and every fact. Add nothing: no new facts, "
               "opinions, greetings or summaries.")
        << QString(
               "- Keep anything in square brackets, and names like \"Person A\", exactly "
               "as written." +
               (options.company ? QString()
                                : QStringLiteral(" Keep names of people, places, products and "
                                                 "organisations, numbers, URLs and technical terms "
                                                 "exactly as written.")))
        << QStringLiteral(
               "- Keep about the same length, the same language and any list or "
               "heading style. A short heading or label may stay as it is.")
        << QStringLiteral("- Return every passage id exactly once, with its rewritten text.");
  qsizetype words = 0;
  for (const auto& passage : group) {
    words += structure::countWords(passage.text);
    const auto earlier = history.find(passage.id);
    // Passages without recorded problems get no line, so a first attempt carries none.
    if (earlier == history.end() || earlier->second.isEmpty()) continue;
    lines.append("Passage [" + QString::number(passage.id) +
                 "] earlier tries: " + earlier->second.join(u' ') + " Fix all of these at once.");
  }
  lines << QStringLiteral("PASSAGES:") << formatPassages(group) << QString()
        << QStringLiteral("JSON:");

  structure::RequestOptions request;
  request.system = QString::fromUtf8(kRewriteSystemPrompt);
  request.user = lines.join(u'\n');
  request.schema = object_schema({"passages"}, {{"passages", std::move(list)}});
  // Attempts 0 to 3 run at 0.7, 0.8, 0.9 and 1.0, so later tries vary more; min guards against
  // going above 1.0. Company on its own stays at 0.3 for every attempt.
  request.temperature = options.reword || options.tone ? std::min(1.0, (7 + attempt) / 10.0) : 0.3;
  // Changes with the attempt so that a retry does not sample with the same seed again.
  request.seed = 1 + attempt;
  // The answer grows with the passages: 100 words allow 260 + 300 = 560 tokens. The cap of 4096
  // takes hold from 1460 words on.
  request.maxTokens = std::min<std::int64_t>(4096, std::llround(double(words) * 2.6) + 300);
  // Stands outside the try block on purpose of scope: an error thrown by the runner must reach the
  // caller and not be mistaken for a bad answer.
  const QString answer = runner.run(structure::buildModelRequest(request), {});

  RewriteAnswer result;
  Json parsed;
  const Json* passages = nullptr;
  try {
    parsed = parseModelJson(answer);
    passages = list_member(parsed, "passages");
  } catch (const Error& error) {
    result.error = QString::fromStdString(error.message());
    return result;
  }
  // No list means no texts and no error, so candidate_of reports every passage of the group as
  // missing.
  if (passages == nullptr) return result;
  for (const Json& entry : *passages) {
    const auto id = int_member(entry, "id");
    if (!id) continue;
    // emplace keeps the first entry when an id is repeated. An entry without text is stored as an
    // empty string, which is then reported as empty rather than as missing.
    result.texts.emplace(*id, string_member(entry, "text").value_or(QString()));
  }
  return result;
}

namespace {

// A passage's rewrite from an answer, with its stand-ins restored and, for the tone cleaner, its
// dashes taken out; and what is wrong with it (nothing for an accepted one).
struct Candidate {
  QString text;
  QStringList problems;
};

// The text is repaired first and tested last, so that what checkRewrite approves is exactly what
// gets stored. A repair made after the test could bring in a problem nobody sees.
Candidate candidate_of(const Passage& passage, const RewriteAnswer& answer,
                       const RewriteOptions& options) {
  const auto text = answer.texts.find(passage.id);
  Candidate out;
  // The end test must come before the dereference; both failure cases continue with an empty text
  // and get their problem below.
  out.text = answer.error || text == answer.texts.end() ? QString() : collapsed(text->second);
  out.text = restoreStandIns(passage.text, out.text);
  if (options.tone) out.text = removeDashes(out.text);
  if (answer.error) {
    out.problems.append(*answer.error);
  } else if (text == answer.texts.end()) {
    out.problems.append(QStringLiteral("It was missing from your answer."));
  } else {
    out.problems = checkRewrite(passage.text, out.text, passage.kind, options);
  }
  return out;
}

// The passages still to rewrite, and what became of each that was tried.
struct Rewrites {
  // Keeps the batch order, so its front is the passage named if the batch fails.
  Passages pending;
  std::map<int, QString> accepted;
  std::map<int, QStringList> history;  // the problems of each earlier try, for the next prompt
  std::map<int, QStringList> latest;   // the problems of the last try
};

// `passage` must not refer to an element of `pending`, because erasing shifts the elements while
// the lambda still reads the id. Both callers therefore loop over copies.
void keep(Rewrites& rewrites, const Passage& passage, const QString& text) {
  rewrites.accepted[passage.id] = text;
  std::erase_if(rewrites.pending, [&passage](const Passage& p) { return p.id == passage.id; });
}

// One attempt: the pending passages in one request for the first two attempts, one request each
// afterwards.
void rewrite_attempt(Rewrites& rewrites, int attempt, const RewriteOptions& options,
                     llm::ModelRunner& runner, const RewriteProgress& progress) {
  // Holds copies of the passages, which lets keep shrink `pending` while these groups are being
  // walked.
  std::vector<Passages> requests;
  if (attempt < 2) {
    requests.push_back(rewrites.pending);
  } else {
    for (const auto& passage : rewrites.pending) requests.push_back({passage});
  }
  // The first attempt is covered by the count the stage makes per batch. Each later request is
  // extra work, added to the total here and counted as done below.
  if (attempt >= 1) progress.add_to_total(int(requests.size()));
  // Cleared so that a final error message quotes only the last attempt.
  rewrites.latest.clear();
  for (const auto& group : requests) {
    const RewriteAnswer answer = requestRewrite(group, options, runner, attempt, rewrites.history);
    for (const auto& passage : group) {
      const Candidate candidate = candidate_of(passage, answer, options);
      if (candidate.problems.isEmpty()) {
        keep(rewrites, passage, candidate.text);
        continue;
      }
      rewrites.latest[passage.id] = candidate.problems;
      // The history builds up across attempts, unlike `latest`, so the next prompt also warns
      // about problems that an intermediate try had already fixed.
      rewrites.history[passage.id] = next_history(rewrites.history[passage.id], candidate.problems);
    }
    if (attempt >= 1) progress.count_done();
  }
}

// The reword cleaner's last resort for the passages still pending: swapped words.
void swap_words(Rewrites& rewrites, const RewriteOptions& options, llm::ModelRunner& runner,
                const RewriteProgress& progress) {
  progress.add_to_total(int(rewrites.pending.size()));
  // Loops over a copy because keep erases from `pending`.
  for (const auto& passage : Passages(rewrites.pending)) {
    const std::optional<QString> swapped = forceWordSwaps(passage, options, runner);
    progress.count_done();
    // Without a swapped text the problems of the last rewrite attempt stay in `latest` for the
    // error message.
    if (!swapped) continue;
    // Swapped texts pass the same checks as full rewrites; a swap can still change too few words
    // or disturb a protected detail.
    const QStringList problems = checkRewrite(passage.text, *swapped, passage.kind, options);
    if (problems.isEmpty()) {
      keep(rewrites, passage, *swapped);
    } else {
      rewrites.latest[passage.id] = problems;
    }
  }
}

}  // namespace

// Returns only when every passage has been accepted, which lets the stage look up each id without
// a test. One passage that keeps failing discards the accepted texts of the whole batch.
std::map<int, QString> rewriteBatch(const Passages& batch, const RewriteOptions& options,
                                    llm::ModelRunner& runner, const RewriteProgress& progress) {
  Rewrites rewrites{batch, {}, {}, {}};
  // Two passages that never pass cost 1 + 1 + 2 + 2 = 6 requests with reword, and then at most 2
  // swap requests; without reword they cost 1 + 1 + 2 = 4.
  const int attempts = options.reword ? 4 : 3;
  for (int attempt = 0; attempt < attempts && !rewrites.pending.empty(); ++attempt) {
    rewrite_attempt(rewrites, attempt, options, runner, progress);
  }
  if (options.reword && !rewrites.pending.empty()) swap_words(rewrites, options, runner, progress);

  if (!rewrites.pending.empty()) {
    const Passage& first = rewrites.pending.front();
    // Longer texts are cut to 57 characters plus three dots, which makes 60 in all.
    const QString excerpt = first.text.size() > 60 ? first.text.left(57) + "..." : first.text;
    const char* cleaner = reported_cleaner(options);
    // Only the first pending passage is named. Its entry in `latest` exists because the last
    // attempt tested every passage still pending.
    throw CleanerError(cleaner, "Couldn't finish " + quoted(find_cleaner(cleaner)->label) +
                                    " on the passage " + quoted(excerpt) + ": " +
                                    rewrites.latest[first.id].join(u' ') + " Nothing was copied.");
  }
  return rewrites.accepted;
}

// Asks the model only for word pairs and makes the replacements here, so the rest of the sentence
// cannot drift. A pair that breaks a rule is skipped on its own; the other pairs still apply.
std::optional<QString> forceWordSwaps(const Passage& passage, const RewriteOptions& options,
                                      llm::ModelRunner& runner) {
  // Matches pairs such as "takes over" or "sign-off". Both halves are barred from swapping, since
  // replacing one of them would break the phrase.
  static const QRegularExpression phrase =
      compile_pattern(u"(\\p{L}+)[ -](over|up|off|out|down|away|back)(?!\\p{L})");
  // The anchors make the whole replacement a single word, so an empty text or "two words" is
  // refused.
  static const QRegularExpression single_word = compile_pattern(u"\\A[\\p{L}'’-]+\\z");

  QSet<QString> phrase_words;
  auto phrases = phrase.globalMatch(passage.text.toLower());
  while (phrases.hasNext()) {
    const auto match = phrases.next();
    phrase_words << match.captured(1) << match.captured(2);
  }
  // Specifics are protected exactly when the company cleaner is off, as in the prompt of
  // requestRewrite.
  QStringList candidates = swapCandidates(passage.text, passage.kind, !options.company);
  candidates.removeIf([&phrase_words](const QString& c) { return phrase_words.contains(c); });
  // A tenth of the words, rounded up, plus one to spare: 19 words give 2 + 1 = 3.
  const int wanted = int(std::ceil(0.1 * double(structure::countWords(passage.text)))) + 1;
  if (candidates.size() < wanted) return std::nullopt;

  Json properties = Json::object();
  properties["word"] = enum_schema(candidates);
  properties["replacement"] = type_schema("string");
  Json swaps = array_schema(object_schema({"word", "replacement"}, std::move(properties)));
  swaps["minItems"] = wanted;
  // Up to two pairs more than needed, to make up for those skipped below, but never more than
  // there are candidates.
  swaps["maxItems"] = std::min<qsizetype>(candidates.size(), wanted + 2);

  structure::RequestOptions request;
  request.system = QString::fromUtf8(kSwapSystemPrompt);
  request.user = QStringList{"Choose " + QString::number(wanted) +
                                 " different words from WORDS and give each a one-word "
                                 "replacement of the same kind (a noun for a noun, a verb for a "
                                 "verb in the same tense), so the sentence stays grammatical and "
                                 "means the same with no other change. Skip words that are part "
                                 "of a phrase such as \"takes over\" or \"sign-off\".",
                             "SENTENCE: " + passage.text, "WORDS: " + candidates.join(", "),
                             QString(), QStringLiteral("JSON:")}
                     .join(u'\n');
  request.schema = object_schema({"swaps"}, {{"swaps", std::move(swaps)}});
  // Temperature and seed are fixed; a passage gets a single swap request, so there is no later try
  // that would have to differ.
  request.temperature = 0.5;
  request.seed = 11;
  request.maxTokens = 400;
  const QString answer = runner.run(structure::buildModelRequest(request), {});

  Json parsed;
  const Json* list = nullptr;
  try {
    parsed = parseModelJson(answer);
    list = list_member(parsed, "swaps");
  } catch (const Error&) {
    // An unreadable answer is no error here: the passage simply stays pending.
    return std::nullopt;
  }
  if (list == nullptr) return std::nullopt;

  QString working = passage.text;
  QSet<QString> swapped;
  for (const Json& swap : *list) {
    const auto word = string_member(swap, "word");
    const QString replacement = collapsed(string_member(swap, "replacement").value_or(QString()));
    // The comparison is exact and the candidates are lower-cased, so "The" is refused where "the"
    // is allowed. A word is swapped once at most.
    if (!word || swapped.contains(*word) || !candidates.contains(*word)) continue;
    if (!single_word.match(replacement).hasMatch()) continue;
    if (replacement.compare(*word, Qt::CaseInsensitive) == 0) continue;
    // Searches the text as changed so far, because earlier swaps move positions. Only the first
    // occurrence is replaced.
    const qsizetype at = whole_word_at(working, *word);
    if (at < 0) continue;
    QString put = replacement;
    // The model sees lower-cased words, so a capital in the text has to be carried over: "our" put
    // in place of "The" becomes "Our".
    if (QChar::isUpper(code_point_at(working, at)))
      put = matchCapitalisation(QStringLiteral("A"), put);
    const QString before = working;
    working.replace(at, word->size(), put);
    // Undoes a swap that creates a doubled word, such as "before" to "the" ahead of "the release".
    // If the text already had one, the test cannot tell whose it is and the swap stays.
    if (!has_doubled_word(before) && has_doubled_word(working)) {
      working = before;
      continue;
    }
    swapped.insert(*word);
  }
  if (swapped.isEmpty()) return std::nullopt;
  return working;
}

// Stores texts batch by batch, so when a later batch throws, the run already holds the rewrites of
// earlier ones.
void run_rewriting_stage(CleaningRun& run, const QStringList& banned) {
  RewriteOptions options{run.chosen(kCompany), run.chosen(kTone), run.chosen(kReword), banned,
                         run.hidden()};
  // Banned details are dropped without the company cleaner; otherwise checkRewrite would receive
  // them for a text in which they may stay.
  if (!options.company) options.banned.clear();
  run.set_cleaner(reported_cleaner(options));
  run.report_progress();
  llm::ModelRunner& guarded = run.guarded();
  // Both functions hold a reference to `run` and are used only during the loop below. The amount
  // goes to report_progress alone, while a finished retry is counted first and then reported.
  const RewriteProgress progress{[&run](int amount) { run.report_progress(amount); },
                                 [&run] {
                                   run.count_done();
                                   run.report_progress();
                                 }};

  double word_total = 0;
  double weighted = 0;
  for (const auto& batch : batchPassages(run.rewritable())) {
    const std::map<int, QString> accepted = rewriteBatch(batch, options, guarded, progress);
    for (const auto& passage : batch) {
      // at would throw for an absent id; rewriteBatch rules that out by returning only complete
      // results.
      const QString& text = accepted.at(passage.id);
      const qsizetype w = structure::countWords(passage.text);
      // Very short passages are left out of the figure, since they may pass the reword check
      // unchanged and would pull it down.
      if (options.reword && w >= 8) {
        word_total += double(w);
        // Weighted by length: 10 words changed by 0.2 and 30 words changed by 0.4 give (2 + 12) /
        // 40 = 0.35.
        weighted += changeRatio(passage.text, text) * double(w);
      }
      if (text != passage.text) ++run.report.rewritten;
      run.set_text(passage.id, text);
    }
    run.count_done();
    run.report_progress();
  }
  // Without a counted passage there is nothing to divide by, and `changed` keeps its earlier
  // value.
  if (options.reword && word_total > 0) run.report.changed = weighted / word_total;
}

}  // namespace vantu::cleaners
