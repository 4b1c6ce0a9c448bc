#include "core/documents/markdown_arena.h"

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <cstring>
#include <future>
#include <vector>

#include "core/documents/markdown_reader.h"
#include "tests/support/document_fixtures.h"

namespace vantu::documents {
namespace {

bool all_zero(const void* piece, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(piece);
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// Pieces of every size class and above, written full, freed and handed out again, grown across
// the small/large boundary: every calloc comes back zeroed and every realloc keeps its bytes.
TEST(MarkdownArena, HandsOutZeroedPiecesAndKeepsWhatGrowsPiecesHold) {
  MarkdownArena arena;
  cmark_mem* mem = arena.mem();
  for (std::size_t size : {1, 16, 17, 200, 1024, 1025, 70000}) {
    std::vector<void*> pieces;
    for (int i = 0; i < 300; ++i) {
      void* piece = mem->calloc(1, size);
      ASSERT_TRUE(all_zero(piece, size)) << size;
      std::memset(piece, 0xAB, size);
      pieces.push_back(piece);
    }
    for (void* piece : pieces) mem->free(piece);
    void* again = mem->calloc(size, 1);
    EXPECT_TRUE(all_zero(again, size)) << size;

    std::memset(again, 0x5C, size);
    auto* grown = static_cast<unsigned char*>(mem->realloc(again, size * 3 + 2000));
    for (std::size_t i = 0; i < size; ++i) ASSERT_EQ(grown[i], 0x5C) << size << " at " << i;
    mem->free(grown);
  }
}

// The fuzzers run under AddressSanitizer: it must still see the parser step outside a piece.
TEST(MarkdownArena, ShowsAddressSanitizerWhatIsNotInUse) {
#if defined(__SANITIZE_ADDRESS__)
  MarkdownArena arena;
  cmark_mem* mem = arena.mem();
  auto* piece = static_cast<char*>(mem->calloc(1, 20));
  auto* next = static_cast<char*>(mem->calloc(1, 20));
  EXPECT_FALSE(__asan_region_is_poisoned(piece, 20));
  EXPECT_TRUE(__asan_address_is_poisoned(piece + 20));  // the rest of its capacity
  EXPECT_TRUE(__asan_address_is_poisoned(next - 1));    // the next piece's header
  piece = static_cast<char*>(mem->realloc(piece, 30));
  EXPECT_FALSE(__asan_region_is_poisoned(piece, 30));
  mem->free(next);
  EXPECT_TRUE(__asan_address_is_poisoned(next));
#else
  GTEST_SKIP() << "only under AddressSanitizer";
#endif
}

TEST(MarkdownArena, ArenasOfSeveralThreadsParseTheSameFileAlike) {
  QString text = QString::fromUtf8(testing::fixture("gfm.md"));
  for (int i = 0; i < 6; ++i) text += text;  // long enough for the threads to overlap
  const auto expected = testing::summary(readMarkdown(text));
  std::vector<std::future<QStringList>> readings;
  for (int i = 0; i < 4; ++i) {
    readings.push_back(
        std::async(std::launch::async, [&text] { return testing::summary(readMarkdown(text)); }));
  }
  for (auto& reading : readings) EXPECT_EQ(reading.get(), expected);
}

}  // namespace
}  // namespace vantu::documents
