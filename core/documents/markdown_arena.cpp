#include "core/documents/markdown_arena.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/documents/reading_budget.h"

namespace vantu::documents {
namespace {

// Blocks are mapped with all their pages at once, zeroed: a piece cut from the unused end of one
// needs no clearing, and a parse takes no page fault for each page it fills. A short file needs
// only the first, small block; the later ones are one huge page each where the system offers
// them, which spares a long file's parse the kernel's work for every 4 KiB page.
constexpr std::size_t kFirstBlockSize = 256 << 10;
constexpr std::size_t kHugePage = 2 << 20;
// Before every piece: its capacity, in a header of one grain so pieces stay aligned.
constexpr std::size_t kHeader = 16;
static_assert(kHeader >= alignof(std::max_align_t));

thread_local MarkdownArena* t_arena = nullptr;

[[noreturn]] void out_of_memory() {
  std::fputs("Out of memory while reading a Markdown file\n", stderr);
  std::abort();
}

// Under AddressSanitizer the arena tells it what is in use, so the fuzzers still see the parser
// read or write outside its pieces: a block's unused space, headers, the rest of a piece's
// capacity and freed pieces are poisoned. (Elsewhere the two calls do nothing.)
void poison(void* at, std::size_t size) { ASAN_POISON_MEMORY_REGION(at, size); }
void unpoison(void* at, std::size_t size) { ASAN_UNPOISON_MEMORY_REGION(at, size); }

// Maps a block of `size` bytes, zeroed, with its pages in place. A block of a huge page's size
// is cut aligned out of a mapping twice as large so that it can be one huge page; where the
// system has none it is plain pages, mapped all the same, and where it cannot be told to map
// them ahead, they fault in as they are used.
std::byte* map_block(std::size_t size) {
  if (size != kHugePage) {
    void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (mapped == MAP_FAILED) out_of_memory();
    return static_cast<std::byte*>(mapped);
  }
  constexpr std::size_t kMapped = 2 * kHugePage;
  void* mapped =
      ::mmap(nullptr, kMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) out_of_memory();
  auto* start = static_cast<std::byte*>(mapped);
  const std::size_t head =
      (kHugePage - reinterpret_cast<std::uintptr_t>(start) % kHugePage) % kHugePage;
  std::byte* block = start + head;
  if (head > 0) ::munmap(start, head);
  ::munmap(block + kHugePage, kMapped - head - kHugePage);
  ::madvise(block, kHugePage, MADV_HUGEPAGE);
  ::madvise(block, kHugePage, MADV_POPULATE_WRITE);
  return block;
}

void* header_of(void* piece) { return static_cast<std::byte*>(piece) - kHeader; }

std::size_t capacity_of(void* piece) {
  unpoison(header_of(piece), sizeof(std::size_t));
  std::size_t capacity;
  std::memcpy(&capacity, header_of(piece), sizeof capacity);
  if (capacity <= MarkdownArena::kLargestSmall) poison(header_of(piece), kHeader);
  return capacity;
}

void set_capacity(void* piece, std::size_t capacity) {
  unpoison(header_of(piece), sizeof(std::size_t));
  std::memcpy(header_of(piece), &capacity, sizeof capacity);
  poison(header_of(piece), kHeader);
}

}  // namespace

// A piece above kLargestSmall: its own system allocation, linked so the arena can free it.
struct MarkdownArena::LargePiece {
  LargePiece* previous;
  LargePiece* next;
  alignas(kHeader) std::size_t capacity;  // where capacity_of finds it, just before the piece
};

MarkdownArena::MarkdownArena() { t_arena = this; }

MarkdownArena::~MarkdownArena() {
  t_arena = nullptr;
  for (const Block& block : m_blocks) {
    unpoison(block.start, block.size);  // memory mapped here later must not inherit the marks
    ::munmap(block.start, block.size);
  }
  while (m_large != nullptr) {
    LargePiece* next = m_large->next;
    std::free(m_large);
    m_large = next;
  }
}

cmark_mem* MarkdownArena::mem() { return &m_mem; }

void* MarkdownArena::allocate(std::size_t size, bool zeroed) {
  if (size > kLargestSmall) return allocate_large(size, zeroed);
  const std::size_t capacity = size == 0 ? kGrain : (size + kGrain - 1) / kGrain * kGrain;
  void*& reused = m_free[capacity / kGrain];
  if (reused != nullptr) {
    void* piece = reused;
    unpoison(piece, capacity);
    std::memcpy(&reused, piece, sizeof(void*));
    if (zeroed) std::memset(piece, 0, capacity);
    poison(piece, capacity);
    unpoison(piece, size);
    return piece;
  }
  if (std::size_t(m_end - m_next) < kHeader + capacity) {
    const std::size_t block_size = m_blocks.empty() ? kFirstBlockSize : kHugePage;
    take(block_size);
    std::byte* block = map_block(block_size);
    poison(block, block_size);
    m_blocks.push_back({block, block_size});
    m_next = block;
    m_end = block + block_size;
  }
  void* piece = m_next + kHeader;
  m_next += kHeader + capacity;
  set_capacity(piece, capacity);
  unpoison(piece, size);
  return piece;
}

void MarkdownArena::take(std::size_t size) {
  if (size > kMaxBytes - m_taken) throw too_much_to_read_error();
  m_taken += size;
}

void* MarkdownArena::allocate_large(std::size_t size, bool zeroed) {
  if (size > SIZE_MAX - sizeof(LargePiece)) out_of_memory();
  take(size);
  void* memory =
      zeroed ? std::calloc(1, sizeof(LargePiece) + size) : std::malloc(sizeof(LargePiece) + size);
  if (memory == nullptr) out_of_memory();
  auto* large = static_cast<LargePiece*>(memory);
  large->previous = nullptr;
  large->next = m_large;
  large->capacity = size;  // never poisoned: the system allocator's own memory
  if (m_large != nullptr) m_large->previous = large;
  m_large = large;
  return large + 1;
}

void MarkdownArena::release_large(LargePiece* large) {
  m_taken -= large->capacity;
  if (large->previous != nullptr) {
    large->previous->next = large->next;
  } else {
    m_large = large->next;
  }
  if (large->next != nullptr) large->next->previous = large->previous;
  std::free(large);
}

void MarkdownArena::release(void* piece) {
  if (piece == nullptr) return;
  const std::size_t capacity = capacity_of(piece);
  if (capacity > kLargestSmall) {
    release_large(static_cast<LargePiece*>(piece) - 1);
    return;
  }
  void*& reused = m_free[capacity / kGrain];
  unpoison(piece, capacity);
  std::memcpy(piece, &reused, sizeof(void*));
  poison(piece, capacity);
  reused = piece;
}

void* MarkdownArena::reallocate(void* piece, std::size_t size) {
  if (piece == nullptr) return allocate(size, false);
  const std::size_t capacity = capacity_of(piece);
  if (size <= capacity) {
    if (capacity <= kLargestSmall) unpoison(piece, size);
    return piece;
  }
  void* moved = allocate(size, false);
  if (capacity <= kLargestSmall) unpoison(piece, capacity);
  std::memcpy(moved, piece, capacity);
  release(piece);
  return moved;
}

void* MarkdownArena::calloc_piece(std::size_t count, std::size_t size) {
  if (size != 0 && count > SIZE_MAX / size) out_of_memory();
  return t_arena->allocate(count * size, true);
}

void* MarkdownArena::realloc_piece(void* piece, std::size_t size) {
  return t_arena->reallocate(piece, size);
}

void MarkdownArena::free_piece(void* piece) { t_arena->release(piece); }

}  // namespace vantu::documents
