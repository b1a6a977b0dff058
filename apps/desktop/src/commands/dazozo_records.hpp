// The hotwords loaded from the maker's service and the file that holds them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "veltra/core/record.hpp"

namespace veltra::desktop::commands {

// The hotwords that the command loaded and the path of the file that holds them.
struct DazozoHotwordSyncResult {
  std::string file_path;
  std::vector<std::string> hotwords;
};
constexpr auto describe_type(std::type_identity<DazozoHotwordSyncResult>) {
  using namespace veltra::core;
  return record<DazozoHotwordSyncResult>("DazozoHotwordSyncResult")
      .fields(required_field("filePath", &DazozoHotwordSyncResult::file_path),
              required_field("hotwords", &DazozoHotwordSyncResult::hotwords));
}

}  // namespace veltra::desktop::commands
