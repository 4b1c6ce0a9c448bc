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
    EXPECT_EQ(e.message().rfind("cannot load libvantu-missing: ", 0), 0u) << e.message();
  }
  LazyLibrary libm("m", 6);
  EXPECT_THROW(libm.function<void (*)()>("vantu_no_such_function"), Error);
}

}  // namespace
}  // namespace vantu
