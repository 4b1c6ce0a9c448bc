// Realistic capture content for the store benchmark: English office prose drawn from a fixed
// vocabulary with word frequencies that fall off by rank, as in real text, so that common words
// occur in every capture and rarer ones in a share of them. Deterministic for a given seed.
#pragma once

#include <QString>
#include <cstdint>
#include <random>
#include <vector>

#include "core/structure/block_tree.h"

namespace vantu::bench {

class Corpus {
 public:
  explicit Corpus(std::uint32_t seed);

  // One capture of about `words` words: a heading, paragraphs of wrapped lines and a short list,
  // captured at the given time.
  std::vector<structure::CapturePart> capture(const QString& captured_at, int words);

  // The vocabulary word at a frequency rank (0 = most frequent).
  static QString word_at(std::size_t rank);

 private:
  QString sentence(int words);

  std::mt19937 m_random;
  std::discrete_distribution<std::size_t> m_rank;
};

}  // namespace vantu::bench
