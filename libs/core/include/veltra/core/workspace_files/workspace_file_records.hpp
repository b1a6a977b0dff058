// The workspace file tree as the explorer receives it (a snapshot of nodes, each directory with its
// children, and the result of searching it) and the files that an import placed in the workspace.
//
// Invariants: keys are camelCase; unknown keys are skipped. Sizes and times are 64-bit floats
// (milliseconds since the Unix epoch for times), null where the file system gives none. A node's
// `children` hold nodes of the same type to any depth; files have none.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::core {

// One file or directory of the tree, with its children.
struct WorkspaceTreeNode {
  std::string id;
  std::string name;
  std::string relative_path;
  std::string absolute_path;
  bool is_directory = false;
  std::optional<double> size;
  std::optional<double> created_at;
  std::optional<double> modified_at;
  std::vector<WorkspaceTreeNode> children;
  bool operator==(const WorkspaceTreeNode&) const = default;
};
constexpr auto describe_type(std::type_identity<WorkspaceTreeNode>) {
  using namespace veltra::base;
  using R = WorkspaceTreeNode;
  return record<R>("WorkspaceTreeNode")
      .fields(required_field("id", &R::id),
              required_field("name", &R::name),
              required_field("relativePath", &R::relative_path),
              required_field("absolutePath", &R::absolute_path),
              required_field("isDirectory", &R::is_directory),
              optional_field("size", &R::size),
              defaulted_field("createdAt", &R::created_at),
              optional_field("modifiedAt", &R::modified_at),
              required_field("children", &R::children));
}

// The workspace's file tree at one moment: the root, when it was made and the top-level nodes.
struct WorkspaceTreeSnapshot {
  std::string root_name;
  std::string root_path;
  double generated_at = 0.0;
  std::vector<WorkspaceTreeNode> nodes;
  bool operator==(const WorkspaceTreeSnapshot&) const = default;
};
constexpr auto describe_type(std::type_identity<WorkspaceTreeSnapshot>) {
  using namespace veltra::base;
  using R = WorkspaceTreeSnapshot;
  return record<R>("WorkspaceTreeSnapshot")
      .fields(required_field("rootName", &R::root_name),
              required_field("rootPath", &R::root_path),
              required_field("generatedAt", &R::generated_at),
              required_field("nodes", &R::nodes));
}

// The file tree searched for a text: the matches and the nodes to expand.
struct WorkspaceTreeSearchResult {
  std::string query;
  WorkspaceTreeSnapshot snapshot{};
  std::int32_t match_count = 0;
  std::vector<std::string> matched_ids;
  std::vector<std::string> expanded_ids;
  bool operator==(const WorkspaceTreeSearchResult&) const = default;
};
constexpr auto describe_type(std::type_identity<WorkspaceTreeSearchResult>) {
  using namespace veltra::base;
  using R = WorkspaceTreeSearchResult;
  return record<R>("WorkspaceTreeSearchResult")
      .fields(required_field("query", &R::query),
              required_field("snapshot", &R::snapshot),
              required_field("matchCount", &R::match_count),
              required_field("matchedIds", &R::matched_ids),
              required_field("expandedIds", &R::expanded_ids));
}

// One imported file: its source path, its path inside the workspace and whether it was copied.
struct ImportedFile {
  std::string source;
  std::string relative_path;
  bool copied = false;
  bool operator==(const ImportedFile&) const = default;
};
constexpr auto describe_type(std::type_identity<ImportedFile>) {
  using namespace veltra::base;
  using R = ImportedFile;
  return record<R>("ImportedFile")
      .fields(required_field("source", &R::source),
              required_field("relativePath", &R::relative_path),
              required_field("copied", &R::copied));
}

}  // namespace veltra::core

// Built once, in src/workspace_files/workspace_file_records.cpp.
VELTRA_EXTERN_RECORD(veltra::core::WorkspaceTreeNode)
VELTRA_EXTERN_RECORD(veltra::core::WorkspaceTreeSnapshot)
VELTRA_EXTERN_RECORD(veltra::core::WorkspaceTreeSearchResult)
VELTRA_EXTERN_RECORD(veltra::core::ImportedFile)
