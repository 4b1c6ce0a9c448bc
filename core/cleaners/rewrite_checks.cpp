/*
 * Judges a rewritten passage against its original and returns the problems as sentences that ask
 * for a repair; an empty list means it passed. checkRewrite draws on the rest: protectedSpecifics
 * finds what must survive, changeRatio measures how much of the wording moved, and swapCandidates
 * proposes words that are free to change. removeDashes and restoreStandIns edit a text instead of
 * judging it. The compiled patterns are function-local statics, built on first use and shared by
 * later calls.
 */
#include "core/cleaners/rewrite_checks.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/text.h"
#include "core/cleaners/patterns.h"
#include "core/cleaners/regex.h"
#include "core/cleaners/stand_ins.h"
#include "core/structure/text_utils.h"

namespace vantu::cleaners {
namespace {

// Compared with changeRatio: a tenth of the original's tokens must go or move before a rewrite
// counts as reworded.
constexpr double kRewordThreshold = 0.1;

QString quoted(const QString& text) { return u'"' + text + u'"'; }

// The specific patterns that apply to every kind of passage, in order.
const std::vector<QRegularExpression>& specific_patterns() {
  // Each pattern scans the whole text by itself, so digits inside a link are listed again as a
  // number. The link pattern must end on a character that is not punctuation, which leaves out the
  // full stop closing a sentence. The number pattern keeps "3.5%" and "10:30" whole, and the last
  // pattern wants a letter plus a digit or underscore, as in "covid-19".
  static const std::vector<QRegularExpression> patterns = {
      compile_pattern(u"\\bhttps?:\\/\\/[^\\s)]+[^\\s).,;:!?]"),
      compile_pattern(QStringView(kEmailPattern)),
      compile_pattern(u"`[^`]+`"),
      compile_pattern(u"\\d+(?:[.,:/]\\d+)*%?"),
      compile_pattern(u"\\b[A-Z]{2,}[A-Z0-9]*s?\\b"),
      compile_pattern(u"(?<![\\w-])(?=[\\w-]*\\p{L})(?=[\\w-]*[\\d_])[\\w-]{3,}(?![\\w-])"),
  };
  return patterns;
}

const QRegularExpression& mid_sentence_names() {
  // The lookbehind wants a lowercase letter, digit, comma, semicolon or closing bracket and then
  // one space, so a capital that merely starts a sentence is passed over. "flew to New York" gives
  // "New York" as one match.
  static const QRegularExpression names =
      compile_pattern(u"(?<=[\\p{Ll}\\p{N},;)] )\\p{Lu}[\\p{L}'’-]+(?: \\p{Lu}[\\p{L}'’-]+)*");
  return names;
}

void add_matches(QStringList& out, const QRegularExpression& regex, const QString& text,
                 bool skip_i_apostrophe = false) {
  auto matches = regex.globalMatch(text);
  while (matches.hasNext()) {
    const QString found = matches.next().captured();
    if (skip_i_apostrophe && (found.startsWith("I'") || found.startsWith("I’"))) continue;
    if (!out.contains(found)) out.append(found);
  }
}

// "[email 2]" -> "email"; nothing for a person stand-in.
QString blank_kind(const QString& stand_in) {
  static const QRegularExpression number = compile_pattern(u" \\d+\\z");
  if (!stand_in.startsWith(u'[') || !stand_in.endsWith(u']')) return {};
  return stand_in.mid(1, stand_in.size() - 2).remove(number).toLower();
}

}  // namespace

// Order matters, as checkRewrite reports the first entry it finds. Inflected forms need their own
// entries because phrase_found refuses a match that runs on into another letter.
const QStringList& stockPhrases() {
  static const QStringList phrases = {"delve",
                                      "delves",
                                      "delving",
                                      "tapestry",
                                      "testament to",
                                      "in the realm of",
                                      "ever-evolving",
                                      "ever-changing",
                                      "seamless",
                                      "seamlessly",
                                      "leverage",
                                      "leveraging",
                                      "pivotal",
                                      "game-changer",
                                      "game changer",
                                      "cutting-edge",
                                      "furthermore",
                                      "moreover",
                                      "in conclusion",
                                      "it's important to note",
                                      "it is important to note",
                                      "it's worth noting",
                                      "it is worth noting",
                                      "navigate the",
                                      "navigating the",
                                      "unlock the",
                                      "unlocking the",
                                      "elevate your",
                                      "embark on",
                                      "a rich tapestry",
                                      "in today's fast-paced",
                                      "in today's digital",
                                      "plays a crucial role",
                                      "plays a vital role",
                                      "a myriad of",
                                      "underscores",
                                      "showcasing",
                                      "foster a",
                                      "fostering",
                                      "holistic",
                                      "synergy",
                                      "synergies"};
  return phrases;
}

// Splits the lowercased text at whitespace, then trims each piece from both ends until a letter or
// number is met. Punctuation inside a word stays, so "(Don't," becomes "don't", and a lone "--"
// trims to nothing and is dropped. A code point above 0xFFFF takes two units, hence the steps of
// 2.
QStringList wordTokens(const QString& text) {
  QStringList tokens;
  const QString lower = text.toLower();
  qsizetype i = 0;
  while (i < lower.size()) {
    while (i < lower.size() && text::is_space(lower[i])) ++i;
    const qsizetype start = i;
    while (i < lower.size() && !text::is_space(lower[i])) ++i;
    qsizetype from = start, to = i;
    while (from < to && !is_letter_or_number(code_point_at(lower, from))) {
      from += code_point_at(lower, from) > 0xFFFF ? 2 : 1;
    }
    while (to > from && !is_letter_or_number(code_point_before(lower, to))) {
      to -= code_point_before(lower, to) > 0xFFFF ? 2 : 1;
    }
    if (to > from) tokens.append(lower.mid(from, to - from));
  }
  return tokens;
}

// One minus the longest common subsequence of the two token lists over the length of the first.
// "we ship fast code" against "we write fast code" shares three tokens of four, giving 0.25. Moved
// words count as changed, but pure additions do not: "ship fast" to "ship very fast" gives 0. An
// original without tokens gives 0 too.
double changeRatio(const QString& a, const QString& b) {
  const QStringList first = wordTokens(a);
  const QStringList second = wordTokens(b);
  if (first.isEmpty()) return 0;
  // Two rows stand in for the full table. Column 0 stays 0 in both, and the other cells are
  // overwritten before they are read, so the swap needs no clearing.
  std::vector<int> previous(std::size_t(second.size()) + 1, 0), row(previous.size(), 0);
  for (const QString& token : first) {
    for (qsizetype j = 0; j < second.size(); ++j) {
      row[std::size_t(j) + 1] = token == second[j]
                                    ? previous[std::size_t(j)] + 1
                                    : std::max(previous[std::size_t(j) + 1], row[std::size_t(j)]);
    }
    std::swap(previous, row);
  }
  return 1.0 - double(previous.back()) / double(first.size());
}

QStringList protectedSpecifics(const QString& text, PassageKind kind, bool protect_specifics) {
  QStringList out;
  add_matches(out, stand_in_regex(), text);
  if (!protect_specifics) return out;
  for (const auto& pattern : specific_patterns()) add_matches(out, pattern, text);
  if (kind == PassageKind::Paragraph || kind == PassageKind::Item || kind == PassageKind::Caption) {
    add_matches(out, mid_sentence_names(), text, true);
  }
  return out;
}

// Leaves out the tokens of protected specifics, repeats and tokens without a letter. Words over
// three units come first, so a caller that cuts the list keeps those: "Keep the budget on track"
// gives keep, budget, track, the, on.
QStringList swapCandidates(const QString& text, PassageKind kind, bool protect_specifics) {
  QSet<QString> excluded;
  for (const auto& specific : protectedSpecifics(text, kind, protect_specifics)) {
    for (const auto& token : wordTokens(specific)) excluded.insert(token);
  }
  QStringList longer, shorter;
  for (const auto& token : wordTokens(text)) {
    if (excluded.contains(token) || longer.contains(token) || shorter.contains(token)) continue;
    const bool has_letter =
        std::any_of(token.begin(), token.end(), [](QChar c) { return c.isLetter(); });
    if (!has_letter) continue;
    (token.size() > 3 ? longer : shorter).append(token);
  }
  return longer + shorter;
}

QString removeDashes(const QString& text) {
  static const QRegularExpression between_digits =
      compile_pattern(u"(?<=\\d)\\s*[\\x{2013}\\x{2014}]\\s*(?=\\d)");
  static const QRegularExpression dash = compile_pattern(u"\\s*[\\x{2013}\\x{2014}]\\s*");
  static const QRegularExpression stray_comma = compile_pattern(u",\\s*(?=[.,;:!?])");
  static const QRegularExpression leading_comma = compile_pattern(u"\\A,\\s*");
  static const QRegularExpression spaces = compile_pattern(u"\\s{2,}");
  QString out = text;
  // The digit rule must run before the general one, or "10 – 20" would become "10, 20" instead of
  // "10-20".
  out.replace(between_digits, QStringLiteral("-"));
  out.replace(dash, QStringLiteral(", "));
  // The next two replacements tidy commas the dash rule has just made: "done —." turns into "done,
  // ." and then "done.", and a dash that opens the text leaves no comma behind.
  out.replace(stray_comma, QString());
  out.replace(leading_comma, QString());
  // Line breaks count as whitespace here, so a blank line between paragraphs also shrinks to one
  // space.
  out.replace(spaces, QStringLiteral(" "));
  return text::trimmed(out);
}

QString restoreStandIns(const QString& original, const QString& rewritten) {
  QStringList stand_ins;
  add_matches(stand_ins, stand_in_regex(), original);
  QString out = rewritten;
  for (const auto& stand_in : stand_ins) out.replace(stand_in, stand_in, Qt::CaseInsensitive);
  return matchCapitalisation(original, out);
}

bool phrase_found(const QString& text, const QString& phrase) {
  // Moving on by one position after a refused match lets a later, free-standing occurrence still
  // count. "leverage" is refused inside "leveraged", while a digit, hyphen or the edge of the text
  // beside it is accepted.
  for (qsizetype at = text.indexOf(phrase, 0, Qt::CaseInsensitive); at >= 0;
       at = text.indexOf(phrase, at + 1, Qt::CaseInsensitive)) {
    const bool letter_before = QChar::isLetter(code_point_before(text, at));
    const bool letter_after = QChar::isLetter(code_point_at(text, at + phrase.size()));
    if (!letter_before && !letter_after) return true;
  }
  return false;
}

// The word counts use the trimmed text, the later checks the rewrite as given. Apart from an empty
// rewrite, which returns at once, the checks all run and their problems add up in a fixed order.
QStringList checkRewrite(const QString& original, const QString& rewritten, PassageKind kind,
                         const RewriteOptions& options) {
  const QString candidate = text::trimmed(rewritten);
  if (candidate.isEmpty())
    return {QStringLiteral("It came back empty. Rewrite the whole passage.")};
  const qsizetype d = structure::countWords(original);
  const qsizetype n = structure::countWords(candidate);
  QStringList problems;
  // A 10-word original accepts 5 to 18 words. Below six words a ratio would be too coarse, so the
  // next check allows four extra words instead: three may become seven, but not eight.
  if (d >= 6 && (double(n) < 0.5 * double(d) || double(n) > 1.8 * double(d))) {
    problems.append(QStringLiteral("It has %1 words but the original has %2. Keep about the same "
                                   "length and every point.")
                        .arg(n)
                        .arg(d));
  }
  if (d < 6 && n > d + 4) {
    const QString what =
        kind == PassageKind::Heading ? QStringLiteral("heading") : QStringLiteral("label");
    problems.append(QStringLiteral("It turned a %1-word %2 into %3 words. Keep it short.")
                        .arg(d)
                        .arg(what)
                        .arg(n));
  }
  const QString original_blanked = lower_in_place(mask_stand_ins(original));
  const QString rewritten_lower = rewritten.toLower();
  for (const auto& specific : protectedSpecifics(original, kind, !options.company)) {
    if (rewritten.contains(specific)) continue;
    const QString kind_word = blank_kind(specific);
    // A missing "[email 2]" is forgiven when the word "email" stands in both the masked original
    // and the rewrite. Specifics without brackets have no kind word and get no such pass.
    if (!kind_word.isEmpty() && original_blanked.contains(kind_word) &&
        rewritten_lower.contains(kind_word)) {
      continue;
    }
    problems.append("It dropped or changed " + quoted(specific) + ". Keep it exactly as written.");
  }
  // A blank may be let through above when its kind word stays, but never with its value back in
  // its place; the message does not name the value, since problems go into the next prompt.
  if (options.hidden.occurs_in(rewritten)) {
    problems.append(QStringLiteral(
        "It brought back a hidden detail. Keep anything in square brackets, and names like "
        "\"Person A\", exactly as written."));
  }
  if (options.tone) {
    for (const auto& phrase : stockPhrases()) {
      if (!phrase_found(rewritten, phrase)) continue;
      problems.append(QString(phrase_found(original, phrase) ? "It still uses " : "It uses ") +
                      quoted(phrase) + ", which sounds machine-written. Say it in plain words.");
      // One phrase per round is enough; it is the first in list order, not in the text.
      break;
    }
  }
  if (options.reword && d >= 8) {
    const double p = changeRatio(original, rewritten);
    // Rounding absorbs floating-point noise: one token changed in ten computes as
    // 0.09999999999999998, which would otherwise fall below the threshold.
    if (std::round(p * 1e6) / 1e6 < kRewordThreshold) {
      // Asks for a fifth of the words, twice what the threshold needs: 12 words give 2.4, rounded
      // up to 3.
      const qsizetype k = std::max<qsizetype>(2, qsizetype(std::ceil(0.2 * double(d))));
      // Takes the same protection flag as the specifics check above, so the prompt does not
      // suggest replacing a word that must be kept.
      QStringList choices = swapCandidates(original, kind, !options.company).mid(0, 16);
      for (auto& choice : choices) choice = quoted(choice);
      problems.append(
          "Only " + QString::number(std::llround(p * 100)) +
          "% of the words changed. Replace or reorder at least " + QString::number(k) + " words" +
          (choices.isEmpty() ? QString() : ", choosing from: " + choices.join(", ")) + u'.');
    }
  }
  if (options.company) {
    const QString blanked = lower_in_place(mask_stand_ins(rewritten));
    // Both sides are lowercased, so a banned value is found in whatever case it was written; the
    // first hit ends the search.
    for (const auto& value : options.banned) {
      if (!blanked.contains(value.toLower())) continue;
      problems.append("It still says " + quoted(value) + ". Use a generic description instead.");
      break;
    }
  }
  return problems;
}

}  // namespace vantu::cleaners
