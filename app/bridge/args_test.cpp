#include "app/bridge/args.h"

#include <gtest/gtest.h>

#include "tests/support/qstring_printer.h"

#include <functional>

namespace vantu::app {
namespace {

// Decodes one argument of a call and gives the rejection text, or "" when it decoded.
std::string rejection(const std::string& body, const std::function<void(const Args&)>& read) {
  try {
    read(Args::from_json_text(QString::fromStdString(body)));
    return {};
  } catch (const ArgError& error) {
    // The command name is fixed, which is why each expected text below names `show_panel` whatever
    // the argument.
    return rejection_message("show_panel", error);
  }
}

TEST(Args, RejectsMissingAndMistypedArgumentsNamingThem) {
  struct Case {
    std::string body;
    std::function<void(const Args&)> read;
    std::string expected;
  };
  const auto id = [](const Args& a) { a.i64("captureId"); };
  // 18446744073709551615 is the largest unsigned 64-bit number: an integer, but beyond i64, hence
  // "invalid value" and not "invalid type". The body [1] already fails in from_json_text, so its
  // reader does nothing and its message names no argument.
  const Case cases[] = {
      {R"({})", id, "invalid args `captureId` for command `show_panel`: missing field `captureId`"},
      {R"({"captureId":"x"})", id,
       "invalid args `captureId` for command `show_panel`: invalid type: string \"x\", expected "
       "i64"},
      {R"({"captureId":1.5})", id,
       "invalid args `captureId` for command `show_panel`: invalid type: floating point `1.5`, "
       "expected i64"},
      {R"({"captureId":null})", id,
       "invalid args `captureId` for command `show_panel`: invalid type: null, expected i64"},
      {R"({"captureId":18446744073709551615})", id,
       "invalid args `captureId` for command `show_panel`: invalid value: integer "
       "`18446744073709551615`, expected i64"},
      {R"({"mode":5})", [](const Args& a) { a.string("mode"); },
       "invalid args `mode` for command `show_panel`: invalid type: integer `5`, expected a "
       "string"},
      {R"({"x":true})", [](const Args& a) { a.f64("x"); },
       "invalid args `x` for command `show_panel`: invalid type: boolean `true`, expected f64"},
      {R"({"args":["a",1]})", [](const Args& a) { a.strings("args"); },
       "invalid args `args` for command `show_panel`: invalid type: integer `1`, expected a "
       "string"},
      {R"({"args":{}})", [](const Args& a) { a.strings("args"); },
       "invalid args `args` for command `show_panel`: invalid type: map, expected a sequence"},
      {R"({"selection":{"x":1,"y":2,"w":3}})", [](const Args& a) { a.rect("selection"); },
       "invalid args `selection` for command `show_panel`: missing field `h`"},
      {R"({"selection":[1,2]})", [](const Args& a) { a.rect("selection"); },
       "invalid args `selection` for command `show_panel`: invalid type: sequence, expected "
       "struct Rect"},
      {R"([1])", [](const Args&) {},
       "invalid args for command `show_panel`: invalid type: sequence, expected a map"},
  };
  for (const Case& c : cases) EXPECT_EQ(rejection(c.body, c.read), c.expected) << c.body;
  // The reason comes from the JSON parser, so the test asks only for some rejection and does not
  // pin the words.
  EXPECT_NE(rejection("{oops", [](const Args&) {}), "");
}

TEST(Args, DecodesValuesOfTheRightType) {
  // 9007199254740993 is 2^53 + 1, which a double cannot hold; the first check would fail if
  // integers were read by way of a double.
  const Args args = Args::from_json_text(
      R"({"captureId":9007199254740993,"x":2,"w":0.5,"mode":"single","on":false,)"
      R"("args":["-n","1"],"selection":{"x":1,"y":2.5,"w":3,"h":4},"ids":[3,1]})");
  EXPECT_EQ(args.i64("captureId"), 9007199254740993);
  EXPECT_EQ(args.f64("x"), 2.0);
  EXPECT_EQ(args.f64("w"), 0.5);
  EXPECT_EQ(args.string("mode"), "single");
  EXPECT_FALSE(args.boolean("on"));
  EXPECT_EQ(args.strings("args"), QStringList({"-n", "1"}));
  const Rect r = args.rect("selection");
  EXPECT_EQ((std::vector<double>{r.x, r.y, r.w, r.h}), (std::vector<double>{1, 2.5, 3, 4}));
  EXPECT_EQ(args.i64_list("ids"), (std::vector<std::int64_t>{3, 1}));
  EXPECT_EQ(args.optional_string("absent"), std::nullopt);
  EXPECT_FALSE(args.bytes().has_value());

  for (const char* empty : {"", "  ", "null", "{}"}) {
    // Parsing succeeds for each of these and gives no keys, so the throw comes from string().
    EXPECT_THROW(Args::from_json_text(empty).string("mode"), ArgError) << empty;
  }
  // 0x89 on its own is not valid UTF-8, so equality shows that the body is kept as bytes and never
  // decoded as text.
  EXPECT_EQ(Args::from_bytes("\x89PNG").bytes().value(), QByteArray("\x89PNG"));
}

}  // namespace
}  // namespace vantu::app
