/*
 * Checks a successful lookup in the system's math library, then the error prefixes for a missing
 * library, function and module. Construction stays outside the try blocks because loading, and so
 * failing, happens only in the function call.
 */
#include "core/base/lazy_library.h"

#include <gtest/gtest.h>

#include "core/base/errors.h"

namespace vantu {
namespace {

TEST(LazyLibrary, ResolvesAFunctionOfTheLibraryByItsMajorVersion) {
  LazyLibrary libm("m", 6);
  EXPECT_DOUBLE_EQ(libm.function<double (*)(double)>("cos")(0), 1);
}

TEST(LazyLibrary, AMissingLibraryOrFunctionIsAnErrorNamingTheLibrary) {
  LazyLibrary missing("vantu-missing", 1);
  try {
    missing.function<void (*)()>("anything");
    FAIL() << "a missing library was loaded";
  } catch (const Error& e) {
    // rfind with position 0 matches only at the start, so this tests the prefix and leaves the
    // loader's own text open.
    EXPECT_EQ(e.message().rfind("cannot load libvantu-missing: ", 0), 0u) << e.message();
  }
  LazyLibrary libm("m", 6);
  // Here the library loads and only the symbol lookup fails.
  EXPECT_THROW(libm.function<void (*)()>("vantu_no_such_function"), Error);
}

TEST(LazyLibrary, AMissingModuleIsAnErrorNamingWhatItDoes) {
  LazyLibrary module = LazyLibrary::module("vantu-missing.so", "The missing part");
  try {
    module.function<void (*)()>("anything");
    FAIL() << "a missing module was loaded";
  } catch (const Error& e) {
    EXPECT_EQ(e.message().rfind("The missing part could not be loaded: ", 0), 0u) << e.message();
  }
}

}  // namespace
}  // namespace vantu
