// Memory for one Markdown parse. cmark-gfm allocates every node, text buffer and delimiter of a
// document on its own, tens of thousands for a long file, and frees most of them again only when
// the tree goes; with the system allocator that bookkeeping was a fifth of reading a Markdown
// file. The arena hands small pieces out of large blocks, keeps the ones freed during the parse
// for reuse (so a parse needs no more memory than with the system allocator, beyond the unused
// end of its last block), and gives everything back at once when it ends, without walking the
// tree.
//
// cmark's allocator functions take no context, so they serve the arena of the calling thread:
// one arena at a time per thread, on any number of threads. Nothing allocated from an arena may
// be used after it ends; a tree parsed with it is not freed with cmark_node_free.
#pragma once

#include <cmark-gfm.h>

#include <array>
#include <cstddef>
#include <vector>

namespace vantu::documents {

class MarkdownArena {
 public:
  // Becomes the calling thread's arena, until it ends.
  MarkdownArena();
  ~MarkdownArena();
  MarkdownArena(const MarkdownArena&) = delete;
  MarkdownArena& operator=(const MarkdownArena&) = delete;

  // The allocator to hand to cmark_parser_new_with_mem. Its functions abort the process when
  // memory runs out, as cmark's own allocator does, and throw too_much_to_read_error once the
  // arena would hold more than kMaxBytes: the parse ends there, and what it allocated goes with
  // the arena. (The exception passes through the parser's own C frames, which hold nothing but
  // arena memory.)
  cmark_mem* mem();

  // A parse makes a node for about every byte of some texts (a quote mark, a list item, an
  // emphasis mark), some 170 bytes each: 8 MB of list items would take 1.7 GB.
  static constexpr std::size_t kMaxBytes = 384 << 20;

  // Pieces up to this size are cut from the arena's blocks in steps of kGrain; larger ones are
  // the system's.
  static constexpr std::size_t kGrain = 16;
  static constexpr std::size_t kLargestSmall = 1024;

 private:
  struct LargePiece;

  static void* calloc_piece(std::size_t count, std::size_t size);
  static void* realloc_piece(void* piece, std::size_t size);
  static void free_piece(void* piece);

  void* allocate(std::size_t size, bool zeroed);
  void* reallocate(void* piece, std::size_t size);
  void release(void* piece);
  void* allocate_large(std::size_t size, bool zeroed);
  void release_large(LargePiece* large);
  // Counts `size` more bytes of blocks and large pieces; throws past kMaxBytes.
  void take(std::size_t size);

  struct Block {
    std::byte* start;
    std::size_t size;
  };
  std::vector<Block> m_blocks;
  std::byte* m_next = nullptr;  // the unused space of the newest block
  std::byte* m_end = nullptr;
  // Freed small pieces by size class (capacity / kGrain), linked through their first bytes.
  std::array<void*, kLargestSmall / kGrain + 1> m_free{};
  LargePiece* m_large = nullptr;  // pieces above kLargestSmall, each from the system
  std::size_t m_taken = 0;        // bytes of blocks and large pieces
  cmark_mem m_mem{calloc_piece, realloc_piece, free_piece};
};

}  // namespace vantu::documents
