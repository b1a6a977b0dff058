// The workspace file tree as the front end shows it: a snapshot of nodes (folders and media files,
// each with its children) and the result of searching it. Result records only: written, never read
// from the front end; times are milliseconds since the Unix epoch as 64-bit floats.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veltra/core/record.hpp"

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
};
constexpr auto describe_type(std::type_identity<WorkspaceTreeNode>) {
  return record<WorkspaceTreeNode>("WorkspaceTreeNode")
      .fields(required_field("id", &WorkspaceTreeNode::id),
              required_field("name", &WorkspaceTreeNode::name),
              required_field("relativePath", &WorkspaceTreeNode::relative_path),
              required_field("absolutePath", &WorkspaceTreeNode::absolute_path),
              required_field("isDirectory", &WorkspaceTreeNode::is_directory),
              required_field("size", &WorkspaceTreeNode::size),
              optional_field("createdAt", &WorkspaceTreeNode::created_at).write(WriteRule::omit_if_absent),
              required_field("modifiedAt", &WorkspaceTreeNode::modified_at),
              required_field("children", &WorkspaceTreeNode::children));
}

// The workspace's file tree at one moment: the root's name and path, the time the snapshot was made and the top-level nodes.
struct WorkspaceTreeSnapshot {
  std::string root_name;
  std::string root_path;
  double generated_at = 0;
  std::vector<WorkspaceTreeNode> nodes;
};
constexpr auto describe_type(std::type_identity<WorkspaceTreeSnapshot>) {
  return record<WorkspaceTreeSnapshot>("WorkspaceTreeSnapshot")
      .fields(required_field("rootName", &WorkspaceTreeSnapshot::root_name),
              required_field("rootPath", &WorkspaceTreeSnapshot::root_path),
              required_field("generatedAt", &WorkspaceTreeSnapshot::generated_at),
              required_field("nodes", &WorkspaceTreeSnapshot::nodes));
}

// The file tree searched for a text: the query, the snapshot, the number of matches and the ids of the matching nodes and of the nodes to expand.
struct WorkspaceTreeSearchResult {
  std::string query;
  WorkspaceTreeSnapshot snapshot;
  std::int32_t match_count = 0;
  std::vector<std::string> matched_ids;
  std::vector<std::string> expanded_ids;
};
constexpr auto describe_type(std::type_identity<WorkspaceTreeSearchResult>) {
  return record<WorkspaceTreeSearchResult>("WorkspaceTreeSearchResult")
      .fields(required_field("query", &WorkspaceTreeSearchResult::query),
              required_field("snapshot", &WorkspaceTreeSearchResult::snapshot),
              required_field("matchCount", &WorkspaceTreeSearchResult::match_count),
              required_field("matchedIds", &WorkspaceTreeSearchResult::matched_ids),
              required_field("expandedIds", &WorkspaceTreeSearchResult::expanded_ids));
}

}  // namespace veltra::core
