// The record of one file imported into a workspace (its source, its place in the workspace and
// whether it was copied), as the import command returns it.
#pragma once

#include <cstdint>
#include <string>

#include "veltra/core/record.hpp"

namespace veltra::core {

// One imported file: its source path, its path inside the workspace and whether it was copied.
struct ImportedFile {
  std::string source;
  std::string relative_path;
  bool copied = false;
};
constexpr auto describe_type(std::type_identity<ImportedFile>) {
  return record<ImportedFile>("ImportedFile")
      .fields(required_field("source", &ImportedFile::source),
              required_field("relativePath", &ImportedFile::relative_path),
              required_field("copied", &ImportedFile::copied));
}

}  // namespace veltra::core
