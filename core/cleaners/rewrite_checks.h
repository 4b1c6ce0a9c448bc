// The mechanical tests of the rewriting stage and the word operations they stand on: a rewrite is
// accepted only when it keeps its length, every protected specific and every stand-in, avoids
// stock phrases, changes enough words for "reword" and brings back no company detail and no
// hidden detail.
// Pure functions; thread-safe.
#pragma once

#include <QString>
#include <QStringList>

#include "core/cleaners/passages.h"
#include "core/cleaners/stand_ins.h"

namespace vantu::cleaners {

// Which rewriting cleaners are chosen, the company details that must not come back, and the
// details the detection stage hid, which must not come back in any letter case.
struct RewriteOptions {
  bool company = false;
  bool tone = false;
  bool reword = false;
  QStringList banned;
  FoundReplacer hidden;
};

// Phrases that make text sound machine-written, in their fixed order (42).
const QStringList& stockPhrases();

// Lower-cased whitespace-separated words without leading and trailing characters that are not
// letters or numbers; empty pieces dropped.
QStringList wordTokens(const QString& text);

// 1 - (longest common subsequence of the tokens) / (tokens of a); 0 when a has no tokens.
double changeRatio(const QString& a, const QString& b);

// What a rewrite must keep: every stand-in, and when specifics are protected also links, e-mail
// addresses, inline code, numbers, acronyms, mixed tokens and (in paragraphs, items and
// captions) capitalised names in mid-sentence. Distinct, in order of discovery.
QStringList protectedSpecifics(const QString& text, PassageKind kind, bool protect_specifics);

// Distinct words of the text that a word swap may replace: never part of a protected specific,
// holding a letter; words longer than 3 characters first.
QStringList swapCandidates(const QString& text, PassageKind kind, bool protect_specifics);

// En and em dashes out: between digits a hyphen, elsewhere a comma; stray commas and spaces tidied.
QString removeDashes(const QString& text);

// Stand-ins of the original that the rewrite changed in case put back as written; then
// matchCapitalisation.
QString restoreStandIns(const QString& original, const QString& rewritten);

// Whether the phrase occurs ignoring case with no letter right before or after it.
bool phrase_found(const QString& text, const QString& phrase);

// The rewrite's problems, in their fixed order; empty when it is accepted.
QStringList checkRewrite(const QString& original, const QString& rewritten, PassageKind kind,
                         const RewriteOptions& options);

}  // namespace vantu::cleaners
