#include "core/cleaners/patterns.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "tests/support/build_speed.h"
#include "tests/support/qstring_printer.h"

namespace vantu::cleaners {
namespace {

struct RowCase {
  const char* name;
  PatternTable table;
  QString text;
  QString kind;
  QStringList values;  // what the table finds of that kind; empty for a near miss
};

QStringList values_of_kind(PatternTable table, const QString& text, const QString& kind) {
  QStringList values;
  for (const Span& span : runPatterns(table, text)) {
    if (span.kind == kind) values.append(text.mid(span.start, span.end - span.start));
  }
  return values;
}

// One true case and one near miss per row of both tables.
TEST(PatternsTest, EveryRowFindsItsFormAndSkipsTheNearMiss) {
  const QString key36 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij";
  const std::vector<RowCase> cases = {
      {"pem",
       PatternTable::Secrets,
       "x\n-----BEGIN RSA PRIVATE KEY-----\nMIIE",
       "private key",
       {"-----BEGIN RSA PRIVATE KEY-----"}},
      {"pem public", PatternTable::Secrets, "-----BEGIN PUBLIC KEY-----", "private key", {}},
      {"aws",
       PatternTable::Secrets,
       "id AKIAIOSFODNN7EXAMPLE here",
       "API key",
       {"AKIAIOSFODNN7EXAMPLE"}},
      {"aws short", PatternTable::Secrets, "id AKIAIOSFODNN7EXAMPL here", "API key", {}},
      {"github classic", PatternTable::Secrets, "ghp_" + key36, "token", {"ghp_" + key36}},
      {"github classic short", PatternTable::Secrets, "ghp_" + key36.left(29), "token", {}},
      {"github fine",
       PatternTable::Secrets,
       "github_pat_11ABCDEFG0123456789_abcd",
       "token",
       {"github_pat_11ABCDEFG0123456789_abcd"}},
      {"github fine short", PatternTable::Secrets, "github_pat_11ABCDEFG0123456789a", "token", {}},
      {"gitlab",
       PatternTable::Secrets,
       "glpat-abcDEF123_-xyzXYZ789",
       "token",
       {"glpat-abcDEF123_-xyzXYZ789"}},
      {"gitlab short", PatternTable::Secrets, "glpat-abcDEF123_xyzXYZ7", "token", {}},
      {"slack",
       PatternTable::Secrets,
       "xoxb-1234567890-abcdef",
       "token",
       {"xoxb-1234567890-abcdef"}},
      {"slack wrong type", PatternTable::Secrets, "xoxc-1234567890-abcdef", "token", {}},
      {"stripe",
       PatternTable::Secrets,
       "sk_live_51Habcdefghijklmnop",
       "API key",
       {"sk_live_51Habcdefghijklmnop"}},
      {"stripe mode", PatternTable::Secrets, "sk_prod_51Habcdefghijklmnop", "API key", {}},
      {"stripe webhook",
       PatternTable::Secrets,
       "whsec_abcdefghij0123456789",
       "secret",
       {"whsec_abcdefghij0123456789"}},
      {"stripe webhook short", PatternTable::Secrets, "whsec_abcdefghij012345678", "secret", {}},
      {"google",
       PatternTable::Secrets,
       "AIza" + key36.left(35),
       "API key",
       {"AIza" + key36.left(35)}},
      {"google short", PatternTable::Secrets, "AIza" + key36.left(34), "API key", {}},
      {"openai project",
       PatternTable::Secrets,
       "key=sk-proj-abcdefghij0123456789XY.",
       "API key",
       {"sk-proj-abcdefghij0123456789XY"}},
      {"anthropic short", PatternTable::Secrets, "sk-abcdefghij0123456", "API key", {}},
      {"jwt",
       PatternTable::Secrets,
       "t=eyJhbGciOiJI.eyJzdWIiOiJ.dozjgNryP4J3",
       "token",
       {"eyJhbGciOiJI.eyJzdWIiOiJ.dozjgNryP4J3"}},
      {"jwt two parts", PatternTable::Secrets, "eyJhbGciOiJI.eyJzdWIiOiJ", "token", {}},
      {"bearer value only",
       PatternTable::Secrets,
       "Authorization: Bearer abcdef0123456789abcd==",
       "token",
       {"abcdef0123456789abcd=="}},
      {"bearer short", PatternTable::Secrets, "Bearer abcdef012345678", "token", {}},
      {"url with password",
       PatternTable::Secrets,
       "postgres://admin:s3cret@db.example.com/app",
       "connection string",
       {"postgres://admin:s3cret@db.example.com/app"}},
      {"url without password",
       PatternTable::Secrets,
       "https://admin@db.example.com/app",
       "connection string",
       {}},
      {"assignment value only",
       PatternTable::Secrets,
       "Password: \"hunter22\", then",
       "password",
       {"hunter22"}},
      {"assignment api key", PatternTable::Secrets, "API-KEY=abcd1234;", "password", {"abcd1234"}},
      {"assignment too short", PatternTable::Secrets, "password: abc", "password", {}},
      {"ipv4", PatternTable::Secrets, "host 10.0.0.255.", "IP address", {"10.0.0.255"}},
      {"ipv4 out of range", PatternTable::Secrets, "host 256.1.1.1 x", "IP address", {}},
      {"email",
       PatternTable::Personal,
       "mail ana.reed@example.co.uk now",
       "email",
       {"ana.reed@example.co.uk"}},
      {"email no domain", PatternTable::Personal, "mail ana@localhost now", "email", {}},
      {"card",
       PatternTable::Personal,
       "card 4111 1111 1111 1111 ok",
       "card number",
       {"4111 1111 1111 1111"}},
      {"card luhn fails", PatternTable::Personal, "card 4111111111111112 ok", "card number", {}},
      {"iban",
       PatternTable::Personal,
       "IBAN GB82 WEST 1234 5698 7654 32",
       "account number",
       {"GB82 WEST 1234 5698 7654 32"}},
      {"iban mod 97 fails",
       PatternTable::Personal,
       "IBAN GB82 WEST 1234 5698 7654 33",
       "account number",
       {}},
      {"ssn", PatternTable::Personal, "ssn 123-45-6789", "ID number", {"123-45-6789"}},
      {"ssn shape", PatternTable::Personal, "ssn 123-456-789", "ID number", {}},
      {"nino", PatternTable::Personal, "NI AB 12 34 56 C", "ID number", {"AB 12 34 56 C"}},
      {"nino suffix", PatternTable::Personal, "NI AB 12 34 56 E", "ID number", {}},
      {"phone", PatternTable::Personal, "call +44 20 7946 0018.", "phone", {"+44 20 7946 0018"}},
      {"phone eight digits", PatternTable::Personal, "call 1234 5678", "phone", {}},
      {"phone date", PatternTable::Personal, "on 2024-01-31", "phone", {}},
      {"phone version", PatternTable::Personal, "v10.20.30.40.50 and 10.20.30.40.50", "phone", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(values_of_kind(c.table, c.text, c.kind), c.values) << c.name;
  }
}

TEST(PatternsTest, ChecksumsAndPhoneShapes) {
  EXPECT_TRUE(luhnValid("4111111111111111"));
  EXPECT_FALSE(luhnValid("4111111111111112"));
  EXPECT_FALSE(luhnValid("411111111111"));  // 12 digits
  EXPECT_TRUE(ibanValid("DE89 3704 0044 0532 0130 00"));
  EXPECT_FALSE(ibanValid("DE89 3704 0044 0532 0130 01"));
  EXPECT_FALSE(ibanValid("DE89 3704"));
  EXPECT_TRUE(phoneLooksReal("+44 20 7946 0018"));
  EXPECT_TRUE(phoneLooksReal("(020) 7946-0018"));
  EXPECT_FALSE(phoneLooksReal("020794600181"));      // no separator, no plus
  EXPECT_FALSE(phoneLooksReal("1234-5678"));         // 8 digits
  EXPECT_FALSE(phoneLooksReal("10.20.30.40.50"));    // a dotted number
  EXPECT_FALSE(phoneLooksReal("1234567890123456"));  // 16 digits
}

TEST(PatternsTest, MergeSpansKeepsTheLongerAndExtendsTheKept) {
  EXPECT_EQ(mergeSpans({{5, 9, "b"}, {0, 4, "a"}, {0, 6, "c"}}), (std::vector<Span>{{0, 9, "c"}}));
  EXPECT_EQ(mergeSpans({{0, 10, "a"}, {2, 4, "b"}, {12, 14, "c"}}),
            (std::vector<Span>{{0, 10, "a"}, {12, 14, "c"}}));
  EXPECT_EQ(mergeSpans({{0, 4, "a"}, {3, 12, "b"}}), (std::vector<Span>{{3, 12, "b"}}));
}

TEST(PatternsTest, HighEntropyRunsNeedMixedCaseDigitsAndEntropy) {
  const QString key = "q8Zr2LmW9xKp4TvB7nYc1HsD6fGj3Ua5Ee0Ro";
  EXPECT_EQ(findHighEntropy("secret " + key + "== end"),
            (std::vector<Span>{{7, 7 + key.size() + 2, "secret"}}));
  EXPECT_TRUE(findHighEntropy(QString(40, u'A') + "b1").empty());                 // low entropy
  EXPECT_TRUE(findHighEntropy("Q8ZR2LMW9XKP4TVB7NYC1HSD6FGJ3UA5EE0RO").empty());  // no lower
  EXPECT_TRUE(findHighEntropy(key.left(31)).empty());                             // too short
}

TEST(PatternsTest, DetectDetailsListsSecretsFirstThenPersonal) {
  const QString text = "mail ana@example.com, password: pink-Meadow4 from 10.1.2.3";
  EXPECT_EQ(detectDetails(text, true, true), (std::vector<Detail>{{"pink-Meadow4", "password"},
                                                                  {"10.1.2.3", "IP address"},
                                                                  {"ana@example.com", "email"}}));
  EXPECT_EQ(detectDetails(text, false, true), (std::vector<Detail>{{"ana@example.com", "email"}}));
}

TEST(PatternsTest, ValidateFoundPerKind) {
  struct Case {
    const char* kind;
    QString value;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"email", "ana@example.com", true},
      {"email", "ana at example", false},
      {"phone", "020 7946 0018", true},
      {"phone", "Room 12 34 56 78", false},
      {"phone", "123456", false},
      {"card number", "4111-1111-1111-1111", true},
      {"card number", "4111 1111 1111 111x", false},
      {"account number", "GB82 WEST 1234", true},
      {"account number", "12345", false},
      {"ID number", "AB 123456 C", true},
      {"ID number", "one two three four five 6", false},
      {"date of birth", "3 March 1990", true},
      {"date of birth", "1990-03-03", true},
      {"date of birth", "50% by May 3", false},
      {"date of birth", "March", false},
      {"address", "5 Kings Way", true},
      {"address", "Bristol", false},
      {"name", "Tom Reed", true},
      {"name", "élodie", false},
      {"name", "Élodie Martin", true},
      {"name", "R2 Droid", false},
      {"IP address", "10.0.0.1", true},
      {"IP address", "fe80::1ff:fe23", true},
      {"IP address", "10.0.0", false},
      {"connection string", "Server=db;Password=x", true},
      {"connection string", "db password", false},
      {"password", "pink-Meadow4", true},
      {"password", "a long sentence of more than six words here", false},
      {"token", "x", false},
      {"token", QString(301, u'a'), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validateFound(c.kind, c.value), c.valid) << c.kind << " " << c.value.toStdString();
  }
}

// Long texts are searched a stretch of lines at a time; nothing is lost or doubled at the seams,
// and a credential on the line after "Bearer" is still found.
TEST(PatternsTest, LongTextsFindWhatEachLineFinds) {
  const QString line =
      "from 10.0.0.1 mail ana@example.com or +44 20 7946 0018, card 4111 1111 1111 1111.\n";
  QString text;
  while (text.size() < 600 * 1024) text += line;
  text += "Bearer\nabcdef0123456789abcdef\n";
  const auto per_line = detectDetails(line, true, true);
  ASSERT_EQ(per_line.size(), 4u);
  const auto whole = detectDetails(text, true, true);
  const qsizetype lines = text.count('\n') - 2;
  ASSERT_EQ(qsizetype(whole.size()), lines * 4 + 1);
  EXPECT_EQ(whole[qsizetype(lines)], (Detail{"abcdef0123456789abcdef", "token"}));
  for (qsizetype i = 0; i < lines; ++i) {
    EXPECT_EQ(whole[i], per_line[0]);
    EXPECT_EQ(whole[lines + 1 + 3 * i], per_line[1]);
    if (HasFailure()) break;
  }
}

// Near-miss input of every pattern family: each must be scanned in linear time. A pattern that
// backtracks over the rest of the text from every position takes minutes on these.
TEST(PatternsTest, NearMissInputsFinishQuickly) {
  auto repeat = [](const QString& unit, qsizetype size) {
    QString out;
    while (out.size() < size) out += unit;
    return out;
  };
  QString base64_upper;
  const QString alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+/";
  for (int i = 0; i < 40 * 1024; ++i) base64_upper += alphabet[(i * 7) % alphabet.size()];
  const std::vector<QString> inputs = {
      repeat("1 2 3 4 5 6 7 8 9 0 ", 100 * 1024),
      repeat("12345678901234567890 ", 100 * 1024),
      repeat("a@a@", 100 * 1024),
      repeat("a@a.", 100 * 1024),
      repeat("eyJ", 100 * 1024),
      repeat("eyJabcdefgh.", 100 * 1024),
      repeat("eyJ-", 100 * 1024),
      base64_upper,
      repeat("password: ", 100 * 1024),
      repeat("Bearer ", 100 * 1024),
      repeat("-----BEGIN A ", 100 * 1024),
      repeat("x://a:b", 100 * 1024),
  };
  QElapsedTimer timer;
  timer.start();
  for (const auto& input : inputs) detectDetails(input, true, true);
  EXPECT_LT(timer.elapsed(), testing::scaled_to_build(std::chrono::seconds(1)).count());
}

}  // namespace
}  // namespace vantu::cleaners
