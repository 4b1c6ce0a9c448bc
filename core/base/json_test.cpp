/*
 * Pins the exact bytes that dump writes and the values and errors that the two parse functions
 * give. The dump tests compare whole strings, so a change in key order, spacing, number form or
 * escaping fails them. The parse tests check the wording of Error messages as well as the type.
 * Nesting is tried on both sides of kMaxDepth.
 */
#include "core/base/json.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/base/errors.h"

namespace vantu::json {
namespace {

TEST(JsonDump, WritesCompactTextInInsertionOrder) {
  Json value = {{"text", "Größe → 5/6"}, {"box", {{"x", 0.5}, {"y", 0.0}}}, {"n", 3}};
  // The double 0.0 is expected as 0: the shortest form has no fraction part.
  EXPECT_EQ(dump(value), R"({"text":"Größe → 5/6","box":{"x":0.5,"y":0},"n":3})");
}

TEST(JsonDump, NumbersTakeTheShortestFormThatReadsBack) {
  struct Case {
    double value;
    const char* text;
  };
  // 0.3f widened to double is no longer the double nearest to 0.3, so it needs 17 digits to read
  // back. 1e-7 takes the exponent form because that is shorter than 0.0000001.
  const Case cases[] = {
      {static_cast<double>(0.3f), "0.30000001192092896"},
      {0.1, "0.1"},
      {1.0, "1"},
      {-2.5, "-2.5"},
      {1e-7, "1e-07"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dump(Json(c.value)), c.text) << c.value;
    // NaN and the infinities are written as null, which get<double>() would refuse.
    if (std::isfinite(c.value)) {
      EXPECT_EQ(parse(dump(Json(c.value))).get<double>(), c.value);
    }
  }
}

TEST(JsonDump, InvalidUtf8BecomesReplacementCharacter) {
  // The literal is split because a hex escape takes every hex digit that follows, and b is one.
  EXPECT_EQ(dump(Json(std::string("a\xff"
                                  "b"))),
            "\"a\xEF\xBF\xBD"
            "b\"");
}

// Strings are copied as they are when nothing in them needs escaping; everything else must come
// out exactly as nlohmann's escaping writes it.
TEST(JsonDump, StringsMatchNlohmannsEscapingByteForByte) {
  using namespace std::string_literals;
  // The malformed cases reach different checks in plain_sequence: C0 is no valid lead byte, E0 80
  // and F4 90 have a second byte out of range, and a final F0 has too few bytes left. The s suffix
  // keeps the text after the nul, and \x65 is an e that would otherwise join the escape before it.
  const std::string cases[] = {
      "plain ASCII text",
      "Gr\xC3\xB6\xC3\x9F\x65 \xE2\x86\x92 \xE4\xB8\xAD \xF0\x9F\x98\x80",  // 2, 3 and 4 bytes
      "a \"quote\" and a back\\slash",
      "tab\there, new\nline, nul \0 and \x1F"s,
      "\x7F is not escaped",
      "overlong \xC0\x80 and \xE0\x80\x80",
      "surrogate \xED\xA0\x80",
      "above the range \xF4\x90\x80\x80",
      "cut short \xE2\x82",
      "lone continuation \x80 byte",
      "last byte \xF0",
  };
  for (const std::string& text : cases) {
    const std::string expected =
        nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    EXPECT_EQ(dump(Json(text)), expected) << text;
    // Keys go through append_string as well, so the same text is tried as an object key.
    EXPECT_EQ(dump(Json{{text, 1}}), "{" + expected + ":1}") << text;
  }
}

TEST(JsonParse, ErrorsNameLineAndColumn) {
  try {
    parse("{\n  \"a\": tru }");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(e.message().find("line 2, column"), std::string::npos) << e.message();
    // parser_message must have removed the bracketed prefix of the library.
    EXPECT_FALSE(e.message().starts_with("[json")) << e.message();
  }
}

TEST(JsonParse, LastDuplicateWinsUnlessUniqueKeysAreRequired) {
  EXPECT_EQ(parse(R"({"a":1,"a":2})")["a"], 2);
  EXPECT_THROW(parse_unique_keys(R"({"lines":[{"text":"x","text":"y"}]})"), Error);
  // The same key in sibling objects is allowed, because each open object has its own set of keys.
  EXPECT_NO_THROW(parse_unique_keys(R"({"a":{"k":1},"b":{"k":2}})"));
}

TEST(JsonParse, NestingIsBoundedBeforeAnythingIsBuilt) {
  // For example, depth 3 with square brackets gives [[[1]]].
  const auto nested = [](int depth, const std::string& open, const std::string& close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += "1";
    for (int i = 0; i < depth; ++i) text += close;
    return text;
  };
  EXPECT_NO_THROW(parse(nested(kMaxDepth, "[", "]")));
  EXPECT_NO_THROW(parse(nested(kMaxDepth, "{\"a\":", "}")));
  // Brackets inside strings, escaped quotes among them, are text.
  EXPECT_NO_THROW(parse("[\"" + std::string(100000, '[') + "\\\"[\"]"));
  // Each level here is one byte, so the 513th bracket, at index 512, is the first past the limit
  // and is reported as byte 513.
  const std::string message =
      "nesting too deep: more than 512 levels of arrays and objects at byte 513";
  // The last text is never closed, yet it gives the nesting error and not a syntax error, because
  // check_depth runs before the parser.
  for (const std::string& text :
       {nested(kMaxDepth + 1, "[", "]"), nested(100000, "[", "]"), std::string(100000, '[')}) {
    try {
      parse(text);
      FAIL() << "no error at " << text.size() << " bytes";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), message);
    }
    EXPECT_THROW(parse_unique_keys(text), Error);
  }
}

}  // namespace
}  // namespace vantu::json
