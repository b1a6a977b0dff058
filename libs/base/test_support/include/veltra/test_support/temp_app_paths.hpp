// A test fixture whose application directories (data, local data, logs, ...) all lie in a fresh
// temporary directory for the length of one test: what the code under test stores through
// base::app_paths lands there and is removed with it.
#pragma once

#include <gtest/gtest.h>

#include "veltra/base/files/app_paths.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::base::testing {

class TempAppPathsTest : public ::testing::Test {
 protected:
  TempDirectory dir;
  AppPathsConfig config = AppPathsConfig::under(dir.path());
  ScopedAppPaths paths{config};
};

}  // namespace veltra::base::testing
