// Test helper: the message of the Error a call throws, for tests that compare messages.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/base/errors.h"

namespace vantu::testing {

// The message of the Error that `call` throws; fails the test when it throws none.
template <typename Call>
std::string error_of(Call call) {
  try {
    call();
  } catch (const Error& e) {
    return e.message();
  }
  ADD_FAILURE() << "no error";
  return {};
}

}  // namespace vantu::testing
