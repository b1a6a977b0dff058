// The workspace row sent to the front end: id, name, folder, description (null when absent) and the
// creation and update times in milliseconds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "veltra/core/record.hpp"

namespace veltra::models {

// A workspace: its id, name, folder on disk and description (or null), with its creation and update times.
struct WorkspaceRecord {
  std::int32_t id = 0;
  std::string name;
  std::string local_path;
  std::optional<std::string> description;
  double created_at = 0;
  double updated_at = 0;
};
constexpr auto describe_type(std::type_identity<WorkspaceRecord>) {
  using namespace veltra::core;
  return record<WorkspaceRecord>("WorkspaceRecord")
      .fields(required_field("id", &WorkspaceRecord::id),
              required_field("name", &WorkspaceRecord::name),
              required_field("localPath", &WorkspaceRecord::local_path),
              required_field("description", &WorkspaceRecord::description),
              required_field("createdAt", &WorkspaceRecord::created_at),
              required_field("updatedAt", &WorkspaceRecord::updated_at));
}

}  // namespace veltra::models
