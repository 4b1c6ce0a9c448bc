/*
 * Checks the whitespace set by members and near misses, then trimming at both ends.
 */
#include "core/base/text.h"

#include <gtest/gtest.h>

namespace vantu::text {
namespace {

TEST(Text, WhitespaceIsTheUnicodeSet) {
  for (char16_t c : {u' ', u'\t', u'\n', u'\v', u'\f', u'\r', u'\u00A0', u'\u1680', u'\u2000',
                     u'\u200A', u'\u2028', u'\u2029', u'\u202F', u'\u205F', u'\u3000', u'\uFEFF'}) {
    EXPECT_TRUE(is_space(QChar(c))) << int(c);
  }
  // U+200B lies just past the range that ends at U+200A, and U+0085 is left out although Unicode
  // counts it as white space.
  for (char16_t c : {u'a', u'\u0085', u'\u200B', u'\u180E', u'_'}) {
    EXPECT_FALSE(is_space(QChar(c))) << int(c);
  }
}

TEST(Text, TrimmedRemovesTheSetAtBothEnds) {
  // The space between a and b must survive.
  EXPECT_EQ(trimmed(QString::fromUtf16(u"\uFEFF\u00A0 a b\u3000\n")), "a b");
  EXPECT_EQ(trimmed(" \t "), "");
}

}  // namespace
}  // namespace vantu::text
