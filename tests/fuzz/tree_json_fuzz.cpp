// Stored trees: a tree_json or clean_json cell of the database, whatever it holds, is read or
// refused with an Error; what is read writes back to a text that reads as the same records.
#include <QString>
#include <string_view>

#include "core/base/errors.h"
#include "core/structure/tree_json.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using namespace vantu::structure;

void check_parts(std::string_view text) {
  try {
    const QString written = tree_json(parse_tree_json_utf8(text));
    vantu::fuzz::require(tree_json(parse_tree_json(written)) == written,
                         "written parts read back as the same parts");
  } catch (const vantu::Error&) {
  }
}

void check_cleaned(std::string_view text) {
  try {
    const QString written = clean_json(parse_clean_json_utf8(text));
    vantu::fuzz::require(clean_json(parse_clean_json(written)) == written,
                         "a written cleaned version reads back as the same version");
  } catch (const vantu::Error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = vantu::fuzz::text_of(data, size);
  check_parts(text);
  check_cleaned(text);
  return 0;
}
