#pragma once

#include "crypto/cpufeatures.h"

#include <gtest/gtest.h>

#include <string>

// Runs a suite once on the processor's instructions (when it has them) and once on the portable
// code, which must give the same results.
class TEachImplementation : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { UsePortableCryptoOnly(GetParam()); }
  void TearDown() override { UsePortableCryptoOnly(false); }
};

inline std::string ImplementationName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "Portable" : "Accelerated";
}

#define DOVRANE_EACH_IMPLEMENTATION(Suite) \
  INSTANTIATE_TEST_SUITE_P(, Suite, ::testing::Values(false, true), ImplementationName)
