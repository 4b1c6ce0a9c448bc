/*
 * Finds details that identify an organisation by asking a model, and replaces them with generic
 * wording. run_company_stage drives it: two passes over the prose collect pairs of value and
 * generic, table headers are taken out, shared generics get letters, first words used alone are
 * added, and only then are the texts rewritten in one sweep. The texts do not change during the
 * passes, so both ask about the same wording. The order matters, because each step works on the
 * pairs the one before it left.
 */
#include "core/cleaners/company.h"

#include <QRegularExpression>
#include <algorithm>

#include "core/base/errors.h"
#include "core/base/text.h"
#include "core/cleaners/catalogue.h"
#include "core/cleaners/copied_items.h"
#include "core/cleaners/model_answers.h"
#include "core/cleaners/patterns.h"
#include "core/cleaners/regex.h"
#include "core/cleaners/schemas.h"
#include "core/structure/layout_request.h"
#include "core/structure/text_utils.h"

namespace vantu::cleaners {
namespace {

using json::Json;

const QString kReplacementRules = QStringLiteral(
    "For each one give a generic replacement that keeps its role in the story and fits the "
    "sentence, for example: \"Northwind Traders\" -> \"the company\", \"Project Falcon\" -> \"the "
    "new product\", \"Globex\" -> \"a large customer\", \"$4.2M\" -> \"a seven-figure sum\", \"Q3 "
    "2027\" -> \"next year\", \"Germany\" -> \"a new market\", \"Dana Wu, our CTO\" -> \"the "
    "CTO\". "
    "A person becomes their role only when the text states it, otherwise \"a colleague\". A "
    "replacement must stay true to the original: keep a figure's rough size (\"£18,400\" -> \"a "
    "five-figure sum\") and a customer a customer.");
const QString kSkipHidden = QStringLiteral(
    "Skip words in square brackets and names like \"Person A\": they are already hidden. Copy "
    "each detail exactly as it appears, with the id of its passage. If there is nothing, return "
    "an empty list.");

// Separates figures and dates from names: values with a digit get no letter and no first-word
// entry.
bool has_ascii_digit(const QString& text) {
  return std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Lower-cased letters and numbers only.
QString reduced(const QString& text) {
  // Spacing, punctuation and case go, so "Northwind-Traders" and "northwind traders" both become
  // "northwindtraders".
  QString out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char32_t c = code_point_at(text, i);
    if (c > 0xFFFF) ++i;
    if (is_letter_or_number(c)) out += QString::fromUcs4(&c, 1).toLower();
  }
  return out;
}

bool contains_key(const Mapping& mapping, const QString& value) {
  return std::any_of(mapping.begin(), mapping.end(),
                     [&value](const auto& entry) { return entry.first == value; });
}

QString letter(int k) { return QString(QChar(u'A' + k % 26)); }

// The generic without a leading article, lower-cased and trimmed.
QString bare_generic(const QString& generic) {
  // The article must be followed by white space, so "theatre" keeps its first letters while "the
  // company" becomes "company".
  static const QRegularExpression article = compile_pattern(u"\\A(?:a|an|the|another|some)\\s+");
  return text::trimmed(generic.toLower()).remove(article);
}

}  // namespace

const std::vector<QStringList>& companyAsks() {
  // The index is the pass number given to findCompanyDetails: 0 asks for specific details, 1 for
  // names. run_company_stage counts to 2, so a further ask needs that bound raised too.
  static const std::vector<QStringList> asks = {
      {QStringLiteral("Imagine this text leaked. List every specific detail in it that would "
                      "identify the organisation or give away its plans or trade secrets:"),
       QStringLiteral("- money amounts, prices, revenue, costs, margins, headcounts, volumes and "
                      "other business figures"),
       QStringLiteral("- dates, quarters and deadlines tied to plans, launches or deals"),
       QStringLiteral("- specific places, markets, offices and sites"),
       QStringLiteral("- people named with their role at the organisation"),
       QStringLiteral("- specific processes, formulas, settings or technical details that would "
                      "be a trade secret"),
       QStringLiteral("- the organisation's own name and anything else that points to it"),
       QStringLiteral("Only list what is specific to this organisation and its plans. Ordinary "
                      "words (even capitalised ones such as table headers like Owner, Status or "
                      "Monthly), common job titles, general technical terms, usernames, port "
                      "numbers and passwords are not company details.")},
      {QStringLiteral("List every name of an organisation or a thing in the passages below, "
                      "including in headings: companies (the writer's own, customers, partners, "
                      "suppliers, investors, competitors), brands, products, projects and "
                      "codenames, internal tools, systems and teams."),
       QStringLiteral("Not people's names, not ordinary words (even capitalised ones such as table "
                      "headers like Owner, Plan or Monthly, or common plan names like Pro), not "
                      "general technology names such as Postgres or Excel.")},
  };
  return asks;
}

Mapping findCompanyDetails(const Passages& batch, llm::ModelRunner& runner, int pass) {
  Json properties = Json::object();
  properties["id"] = id_schema(batch);
  properties["text"] = type_schema("string");
  properties["generic"] = type_schema("string");

  CopyRequest request;
  request.system = QString::fromUtf8(kCompanySystemPrompt);
  request.asks = companyAsks()[std::size_t(pass)];
  request.asks << kReplacementRules << kSkipHidden;
  request.schema = object_schema(
      {"terms"}, {{"terms", array_schema(object_schema({"id", "text", "generic"}, properties))}});
  request.maxTokens = 1536;
  request.list = "terms";
  request.no_list = QStringLiteral("terms is not a list");
  request.missing_noun = QStringLiteral("detail(s)");
  request.drop_missing_at_last = true;
  request.cleaner = kCompany;
  request.failure = QStringLiteral("Couldn't find the company details");

  Mapping found;
  for (const CopiedItem& term : ask_for_copies(request, batch, runner)) {
    const QString generic = text::trimmed(string_member(term.item, "generic").value_or(QString()));
    if (term.value.size() < 2 || stand_in_regex().match(term.value).hasMatch() ||
        structure::countWords(term.value) > 8 || generic.isEmpty() ||
        generic.toLower().contains(term.value.toLower())) {
      continue;
    }
    found.emplace_back(term.value, generic);
  }
  return found;
}

// Keeps different things apart when the model gave them the same generic. "Globex" and "Initech",
// both "a large customer", become "large customer A" and "large customer B", in the order they
// appear in the mapping. "Globex" and "Globex Corp" count as one thing because one contains the
// other, so they share a letter.
Mapping letterSharedGenerics(Mapping mapping) {
  QStringList generics;  // the groups, by generic trimmed and lower-cased, in order
  for (const auto& [value, generic] : mapping) {
    const QString key = text::trimmed(generic).toLower();
    if (!has_ascii_digit(value) && !generics.contains(key)) generics.append(key);
  }
  for (const auto& key : generics) {
    std::vector<std::vector<std::size_t>> clusters;  // indexes into mapping
    for (std::size_t i = 0; i < mapping.size(); ++i) {
      const auto& [value, generic] = mapping[i];
      if (has_ascii_digit(value) || text::trimmed(generic).toLower() != key) continue;
      const QString lower = value.toLower();
      auto cluster = std::find_if(clusters.begin(), clusters.end(), [&](const auto& members) {
        return std::any_of(members.begin(), members.end(), [&](std::size_t j) {
          const QString other = mapping[j].first.toLower();
          return other.contains(lower) || lower.contains(other);
        });
      });
      if (cluster == clusters.end()) {
        clusters.push_back({i});
      } else {
        cluster->push_back(i);
      }
    }
    // A generic used for a single thing keeps its article and gets no letter.
    if (clusters.size() < 2) continue;
    for (std::size_t k = 0; k < clusters.size(); ++k) {
      for (std::size_t i : clusters[k]) {
        mapping[i].second = bare_generic(mapping[i].second) + u' ' + letter(int(k));
      }
    }
  }
  return mapping;
}

// Covers short forms: when "Northwind Traders" is in the mapping and a passage says "Northwind"
// alone, "Northwind" gets the same generic. Running after letterSharedGenerics, it copies the
// letter too.
Mapping addFirstWordTerms(Mapping mapping, const Passages& passages) {
  static const QRegularExpression first_word_form =
      compile_pattern(u"\\A\\p{Lu}[\\p{L}'’-]{2,}\\z");
  // Appending to mapping could invalidate the loop's references, so the loop walks a copy; added
  // words are not examined in turn.
  const Mapping snapshot = mapping;
  for (const auto& [value, generic] : snapshot) {
    const QStringList words = structure::splitWords(value);
    if (words.size() < 2 || has_ascii_digit(value)) continue;
    const QString& first = words.front();
    // mapping grows in the loop, so of two values with the same first word the earlier one can
    // give its generic and the later is skipped.
    if (!first_word_form.match(first).hasMatch() || contains_key(mapping, first)) continue;
    // A capital at the start of a sentence proves nothing, so a lower-case letter, number, comma,
    // semicolon or closing bracket and then a space must come before. For "Northwind Traders", "at
    // Northwind we" matches, while "at Northwind Traders" and "at Northwinds" do not.
    const QRegularExpression alone("(?<=[\\p{Ll}\\p{N},;)] )" + QRegularExpression::escape(first) +
                                       "(?![\\p{L}'’-]| " + QRegularExpression::escape(words[1]) +
                                       ")",
                                   QRegularExpression::UseUnicodePropertiesOption);
    const bool used_alone = std::any_of(passages.begin(), passages.end(), [&](const Passage& p) {
      return alone.match(p.text).hasMatch();
    });
    if (used_alone) mapping.emplace_back(first, generic);
  }
  return mapping;
}

QString hideCompanyLinks(const QString& text, const QStringList& values) {
  static const QRegularExpression email = compile_pattern(QStringView(kEmailPattern));
  // The last character may not be one of the listed punctuation marks, so a full stop after a link
  // stays in the sentence.
  static const QRegularExpression link =
      compile_pattern(u"\\b(?:https?:\\/\\/|www\\.)[^\\s)]+[^\\s).,;:!?]");
  QStringList needles;
  for (const auto& value : values) {
    const QString needle = reduced(value);
    // One or two characters would turn up in unrelated links by chance.
    if (needle.size() >= 3) needles.append(needle);
  }
  if (needles.isEmpty()) return text;
  auto points_at_company = [&needles](const QString& found) {
    const QString form = reduced(found);
    return std::any_of(needles.begin(), needles.end(),
                       [&form](const QString& needle) { return form.contains(needle); });
  };
  auto replace_all = [](const QString& input, const QRegularExpression& regex, auto&& test,
                        const QString& blank) {
    QString out;
    qsizetype last = 0;
    auto matches = regex.globalMatch(input);
    while (matches.hasNext()) {
      const auto match = matches.next();
      // last stays put, so a match that is kept is copied along with the text around it.
      if (!test(match)) continue;
      out += QStringView(input).mid(last, match.capturedStart() - last);
      out += blank;
      last = match.capturedEnd();
    }
    out += QStringView(input).mid(last);
    return out;
  };
  const QString without_emails = replace_all(
      text, email,
      [&](const QRegularExpressionMatch& m) {
        const QString address = m.captured();
        // Only the domain counts: a company name before the @ leaves the address as it is.
        return points_at_company(address.mid(address.indexOf(u'@') + 1));
      },
      QStringLiteral("[email]"));
  return replace_all(
      without_emails, link,
      [&](const QRegularExpressionMatch& m) { return points_at_company(m.captured()); },
      QStringLiteral("[link]"));
}

QStringList run_company_stage(CleaningRun& run) {
  run.set_cleaner(kCompany);
  run.report_progress();
  llm::ModelRunner& guarded = run.guarded();

  Mapping mapping;
  for (int pass = 0; pass < 2; ++pass) {
    Passages prose = run.live();
    std::erase_if(prose, [](const Passage& p) { return p.kind == PassageKind::Code; });
    for (const auto& batch : batchPassages(prose)) {
      for (auto& [value, generic] : findCompanyDetails(batch, guarded, pass)) {
        // The first generic for a value wins, so an answer from pass 0 goes before one from pass
        // 1.
        if (!contains_key(mapping, value)) mapping.emplace_back(value, generic);
      }
      run.count_done();
      run.report_progress();
    }
  }

  // Cells in row 0 are taken as column headers; a value equal to one of them is dropped, while one
  // that only contains it, such as "Status Board" beside "Status", stays.
  QStringList headers;
  for (const auto& passage : run.current()) {
    if (passage.kind == PassageKind::Cell && passage.at.row == 0) {
      headers.append(text::trimmed(passage.text).toLower());
    }
  }
  std::erase_if(mapping, [&headers](const auto& entry) {
    return headers.contains(text::trimmed(entry.first).toLower());
  });
  mapping = addFirstWordTerms(letterSharedGenerics(std::move(mapping)), run.current());

  QStringList banned;
  for (const auto& [value, generic] : mapping) banned.append(value);
  const FoundReplacer replacer(mapping);
  for (const auto& passage : run.passages()) {
    const QString& text = run.text(passage.id);
    // set_text hides the earlier values again, in case a generic brought one back.
    run.set_text(passage.id,
                 hideCompanyLinks(matchCapitalisation(text, replacer.replace(text)), banned));
  }
  // Counts mapping entries, added first words included, not replacements made in the texts.
  run.report.terms = int(mapping.size());
  return banned;
}

}  // namespace vantu::cleaners
