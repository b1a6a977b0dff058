#include "veltra/core/workspace_tree/file_tree.hpp"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::core {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, std::string_view text = "x") {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

std::vector<std::string> ids(const std::vector<WorkspaceTreeNode>& nodes) {
  std::vector<std::string> out;
  for (const WorkspaceTreeNode& node : nodes) out.push_back(node.id);
  return out;
}

const WorkspaceTreeNode* find_node(const std::vector<WorkspaceTreeNode>& nodes, std::string_view id) {
  for (const WorkspaceTreeNode& node : nodes) {
    if (node.id == id) return &node;
    if (const WorkspaceTreeNode* found = find_node(node.children, id)) return found;
  }
  return nullptr;
}

WorkspaceTreeNode file_node(std::string name, std::optional<double> created) {
  WorkspaceTreeNode node;
  node.id = node.relative_path = node.name = std::move(name);
  node.created_at = created;
  return node;
}

WorkspaceTreeNode folder_node(std::string name) {
  WorkspaceTreeNode node = file_node(std::move(name), std::nullopt);
  node.is_directory = true;
  return node;
}

TEST(FileTreeSnapshot, ListsOnlyMediaAndFoldersAndHidesDataFolders) {
  base::TempDirectory dir;
  const fs::path root = dir.path() / "ws";
  write_file(root / ".veltra" / "db.sqlite");
  write_file(root / ".miravo" / "clip.mp4");
  write_file(root / ".git" / "HEAD.mp4");
  write_file(root / ".DS_Store");
  write_file(root / ".cache" / "kept.mp4");
  write_file(root / "notes" / "readme.txt");
  fs::create_directories(root / "empty");
  fs::create_directories(root / "outer" / "inner");
  write_file(root / "only-hidden" / ".git" / "x.mp4");
  write_file(root / "song.MP3");
  write_file(root / "doc.pdf");

  auto snapshot = workspace_tree_snapshot(root);
  ASSERT_TRUE(snapshot) << snapshot.error().message;
  EXPECT_EQ(snapshot->root_name, "ws");
  EXPECT_EQ(snapshot->root_path, fs::canonical(root).string());
  EXPECT_GT(snapshot->generated_at, 0.0);
  EXPECT_EQ(ids(snapshot->nodes), (std::vector<std::string>{".cache", "empty", "outer", "song.MP3"}));

  const WorkspaceTreeNode* cache = find_node(snapshot->nodes, ".cache");
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(ids(cache->children), (std::vector<std::string>{".cache/kept.mp4"}));
  EXPECT_EQ(cache->children[0].absolute_path, (fs::canonical(root) / ".cache" / "kept.mp4").string());
  EXPECT_FALSE(cache->size.has_value());
  const WorkspaceTreeNode* empty = find_node(snapshot->nodes, "empty");
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->is_directory);
  EXPECT_TRUE(empty->children.empty());
  const WorkspaceTreeNode* outer = find_node(snapshot->nodes, "outer");
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(ids(outer->children), (std::vector<std::string>{"outer/inner"}));
  const WorkspaceTreeNode* song = find_node(snapshot->nodes, "song.MP3");
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(song->size, 1.0);
  EXPECT_FALSE(song->is_directory);
  EXPECT_TRUE(song->modified_at.has_value());
}

TEST(FileTreeSnapshot, LinksAreNeverFoldersNorDescendedInto) {
  base::TempDirectory dir;
  const fs::path root = dir.path() / "ws";
  write_file(root / "real" / "a.mp4");
  fs::create_directory_symlink(root / "real", root / "link.mp4");
  fs::create_directory_symlink(root / "real", root / "plain-link");

  auto snapshot = workspace_tree_snapshot(root);
  ASSERT_TRUE(snapshot) << snapshot.error().message;
  EXPECT_EQ(ids(snapshot->nodes), (std::vector<std::string>{"real", "link.mp4"}));
  const WorkspaceTreeNode* link = find_node(snapshot->nodes, "link.mp4");
  ASSERT_NE(link, nullptr);
  EXPECT_FALSE(link->is_directory);
  EXPECT_TRUE(link->children.empty());
}

TEST(FileTreeSnapshot, FailsForAMissingOrNonFolderRoot) {
  base::TempDirectory dir;
  write_file(dir / "file.mp4");
  auto missing = workspace_tree_snapshot(dir / "nope");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().message.starts_with("Failed to resolve workspace directory " + (dir / "nope").string()))
      << missing.error().message;
  auto file = workspace_tree_snapshot(dir / "file.mp4");
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().message, "Workspace path must point to a directory: " + (dir / "file.mp4").string());
}

TEST(TreeOrder, FoldersFirstThenNewestFilesThenNames) {
  // Each case: the expected order of two siblings.
  struct Case {
    WorkspaceTreeNode first;
    WorkspaceTreeNode second;
  };
  const std::vector<Case> cases = {
      {folder_node("zeta"), file_node("a.mp4", 5.0)},
      {folder_node("alpha"), folder_node("Beta")},
      {folder_node("Beta"), folder_node("beta")},
      {file_node("a.mp4", 1.0), file_node("b.MP4", 1.0)},
      {file_node("z.mp4", 9.0), file_node("a.mp4", 1.0)},
      {file_node("z.mp4", 1.0), file_node("a.mp4", std::nullopt)},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(tree_node_less(c.first, c.second)) << c.first.name << " before " << c.second.name;
    EXPECT_FALSE(tree_node_less(c.second, c.first)) << c.second.name << " after " << c.first.name;
  }
}

TEST(RelativePathRules, TrimAndRefuseClimbingSegments) {
  struct Case {
    std::string input;
    std::string expected;  // empty: refused
  };
  const std::vector<Case> cases = {
      {"  /a/b/  ", "a/b"}, {"a//b", "a//b"}, {"a/./b", "a/./b"}, {"../a", ""},
      {"a/../b", ""},       {"./a", ""},      {"\\a", ""},        {"   ", ""},
  };
  for (const Case& c : cases) {
    auto result = validate_workspace_relative_path(c.input);
    if (c.expected.empty()) {
      EXPECT_FALSE(result) << c.input;
    } else {
      ASSERT_TRUE(result) << c.input << ": " << result.error().message;
      EXPECT_EQ(*result, c.expected);
    }
  }
}

TEST(EntryNameRules, TrimAndRefuseSeparatorsAndDots) {
  EXPECT_EQ(*validate_entry_name("  clip.mp4 "), "clip.mp4");
  EXPECT_EQ(validate_entry_name("  ").error().message, "Workspace entry name cannot be empty");
  EXPECT_EQ(validate_entry_name("..").error().message, "Workspace entry name is invalid");
  EXPECT_EQ(validate_entry_name(std::string("a\0b", 3)).error().message, "Workspace entry name is invalid");
  EXPECT_EQ(validate_entry_name("a/b").error().message, "Workspace entry name cannot contain path separators");
  EXPECT_EQ(validate_entry_name("a\\b").error().message, "Workspace entry name cannot contain path separators");
}

TEST(TreeSearch, MatchesNamesAndPathsInPostOrder) {
  base::TempDirectory dir;
  const fs::path root = dir.path() / "ws";
  write_file(root / "Youtube" / "one.mp4");
  write_file(root / "Youtube" / "sub" / "two.mp4");
  write_file(root / "other" / "YOUTUBE-clip.mp4");
  write_file(root / "other" / "unrelated.mp4");
  fs::create_directories(root / "youtube-empty");

  auto snapshot = workspace_tree_snapshot(root);
  ASSERT_TRUE(snapshot) << snapshot.error().message;
  auto result = search_tree_snapshot(*snapshot, "  youtube ");
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->query, "youtube");
  EXPECT_EQ(result->matched_ids,
            (std::vector<std::string>{"other/YOUTUBE-clip.mp4", "Youtube/sub/two.mp4", "Youtube/sub", "Youtube/one.mp4",
                                      "Youtube", "youtube-empty"}));
  EXPECT_EQ(result->expanded_ids, (std::vector<std::string>{"other", "Youtube/sub", "Youtube"}));
  EXPECT_EQ(result->match_count, 6);
  EXPECT_EQ(ids(result->snapshot.nodes), (std::vector<std::string>{"other", "Youtube", "youtube-empty"}));
  EXPECT_EQ(ids(find_node(result->snapshot.nodes, "other")->children),
            (std::vector<std::string>{"other/YOUTUBE-clip.mp4"}));
  EXPECT_EQ(result->snapshot.root_path, snapshot->root_path);

  auto blank = search_tree_snapshot(*snapshot, "   ");
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->query, "");
  EXPECT_EQ(blank->match_count, 0);
  EXPECT_EQ(blank->snapshot, *snapshot);
  EXPECT_TRUE(blank->matched_ids.empty() && blank->expanded_ids.empty());
}

TEST(TreeMove, MovesAndRenamesInsideTheWorkspace) {
  base::TempDirectory dir;
  const fs::path root = dir.path() / "ws";
  write_file(root / "a" / "clip.mp4", "clip");
  fs::create_directories(root / "b");

  auto moved = move_tree_entry_on_disk(root, "a/clip.mp4", "b", std::optional<std::string_view>("  new.mp4 "));
  ASSERT_TRUE(moved) << moved.error().message;
  EXPECT_EQ(moved->old_relative_path, "a/clip.mp4");
  EXPECT_EQ(moved->new_relative_path, "b/new.mp4");
  EXPECT_TRUE(fs::exists(root / "b" / "new.mp4"));
  EXPECT_FALSE(fs::exists(root / "a" / "clip.mp4"));

  auto to_root = move_tree_entry(root, "b/new.mp4", "", std::nullopt);
  ASSERT_TRUE(to_root) << to_root.error().message;
  EXPECT_NE(find_node(to_root->nodes, "new.mp4"), nullptr);

  auto renamed = rename_tree_entry_on_disk(root, "b", "c");
  ASSERT_TRUE(renamed) << renamed.error().message;
  EXPECT_EQ(renamed->new_relative_path, "c");
  EXPECT_TRUE(fs::is_directory(root / "c"));
}

TEST(TreeMove, MovesAndRenamesALinkNotItsTarget) {
  base::TempDirectory dir;
  const fs::path root = fs::canonical(dir.path()) / "ws";
  write_file(root / "videos" / "real.mp4", "real");
  fs::create_directories(root / "b");
  fs::create_symlink("videos/real.mp4", root / "alias.mp4");
  fs::create_directory_symlink("videos", root / "lnk");

  auto renamed = rename_tree_entry_on_disk(root, "alias.mp4", "other.mp4");
  ASSERT_TRUE(renamed) << renamed.error().message;
  EXPECT_EQ(renamed->old_relative_path, "alias.mp4");
  EXPECT_EQ(renamed->new_relative_path, "other.mp4");
  EXPECT_TRUE(fs::is_symlink(root / "other.mp4"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(root / "alias.mp4")));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root / "videos" / "real.mp4")));

  auto moved = move_tree_entry_on_disk(root, "other.mp4", "b", std::nullopt);
  ASSERT_TRUE(moved) << moved.error().message;
  EXPECT_EQ(moved->old_relative_path, "other.mp4");
  EXPECT_EQ(moved->new_relative_path, "b/other.mp4");
  EXPECT_TRUE(fs::is_symlink(root / "b" / "other.mp4"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root / "videos" / "real.mp4")));

  // A link on the way to the entry is followed: the entry is the file in the folder it leads to.
  auto through = rename_tree_entry_on_disk(root, "lnk/real.mp4", "kept.mp4");
  ASSERT_TRUE(through) << through.error().message;
  EXPECT_EQ(through->old_relative_path, "videos/real.mp4");
  EXPECT_EQ(through->new_relative_path, "videos/kept.mp4");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(root / "videos" / "kept.mp4")));

  auto folder_link = rename_tree_entry_on_disk(root, "lnk/", "clips");
  ASSERT_TRUE(folder_link) << folder_link.error().message;
  EXPECT_TRUE(fs::is_symlink(root / "clips"));
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(root / "videos")));
}

TEST(TreeMove, RefusesWhatWouldLoseOrEscape) {
  base::TempDirectory dir;
  const fs::path root = dir.path() / "ws";
  write_file(root / "a" / "b" / "x.mp4");
  write_file(root / "one.mp4", "one");
  write_file(root / "two.mp4", "two");
  write_file(dir / "outside" / "y.mp4");
  fs::create_directory_symlink(dir / "outside", root / "escape");
  const std::string canonical_root = fs::canonical(root).string();
  struct Case {
    std::string source;
    std::string target;
    std::optional<std::string> name;
    std::string error;  // the start of the expected text
  };
  const std::vector<Case> cases = {
      {"a", "a/b", std::nullopt, "Cannot move a directory into itself"},
      {"a", "a", std::nullopt, "Cannot move a directory into itself"},
      {"one.mp4", "", std::string("two.mp4"), "Target path already exists for workspace entry one.mp4"},
      {"one.mp4", "two.mp4", std::nullopt, "Target workspace path must point to a directory: " + canonical_root + "/two.mp4"},
      {"one.mp4", "missing", std::nullopt, "Failed to resolve workspace entry " + canonical_root + "/missing"},
      {"one.mp4", "escape", std::nullopt, "Workspace path escapes the workspace root: "},
      {"../ws/one.mp4", "", std::nullopt, "Workspace relative path contains invalid segments"},
      {"one.mp4", "", std::string(".veltra"), base::translate("space.invalid_path")},
      {"one.mp4", "", std::string("a/b"), "Workspace entry name cannot contain path separators"},
  };
  for (const Case& c : cases) {
    std::optional<std::string_view> name;
    if (c.name) name = *c.name;
    auto moved = move_tree_entry_on_disk(root, c.source, c.target, name);
    ASSERT_FALSE(moved) << c.source << " -> " << c.target;
    EXPECT_TRUE(moved.error().message.starts_with(c.error)) << moved.error().message;
  }
  // Nothing moved.
  EXPECT_TRUE(fs::exists(root / "a" / "b" / "x.mp4"));
  EXPECT_TRUE(fs::exists(root / "one.mp4"));
  EXPECT_FALSE(fs::exists(root / ".veltra"));
  std::ifstream two(root / "two.mp4");
  std::string text;
  two >> text;
  EXPECT_EQ(text, "two");

  auto onto_other = rename_tree_entry_on_disk(root, "one.mp4", "two.mp4");
  ASSERT_FALSE(onto_other);
  EXPECT_EQ(onto_other.error().message, "Target path already exists for workspace entry one.mp4");
  auto same = rename_tree_entry_on_disk(root, "one.mp4", " one.mp4 ");
  EXPECT_TRUE(same) << same.error().message;
}

TEST(CreateTreeDirectory, CreatesOneFolderAndRefusesBadNames) {
  base::TempDirectory dir;
  const fs::path root = dir.path() / "ws";
  fs::create_directories(root / "parent");
  ASSERT_TRUE(create_tree_directory(root, "", " New "));
  EXPECT_TRUE(fs::is_directory(root / "New"));
  ASSERT_TRUE(create_tree_directory(root, "parent", "child"));
  EXPECT_TRUE(fs::is_directory(root / "parent" / "child"));

  const std::string invalid = base::translate("rust.workspace.invalidFolderName");
  const std::string failed = base::translate("rust.workspace.createFolderFailed");
  struct Case {
    std::string parent;
    std::string name;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"", ".", "Workspace entry name is invalid"}, {"", ".hidden", invalid}, {"", "a:b", invalid},
      {"", "a?", invalid},  {"", "name.", invalid},  {"", "tab\there", invalid},
      {"", "New", failed},  {"missing", "x", "Failed to resolve workspace entry "},
      {".veltra", "x", base::translate("space.invalid_path")},
  };
  for (const Case& c : cases) {
    auto created = create_tree_directory(root, c.parent, c.name);
    ASSERT_FALSE(created) << c.name;
    EXPECT_TRUE(created.error().message.starts_with(c.error)) << c.name << ": " << created.error().message;
  }
  EXPECT_FALSE(fs::exists(root / ".veltra"));
  EXPECT_FALSE(fs::exists(root / ".hidden"));

  // The parent is checked in the form it is looked up in, white space trimmed.
  fs::create_directories(root / ".veltra");
  for (std::string_view parent : {" .veltra", ".veltra ", "\t.veltra/"}) {
    auto created = create_tree_directory(root, parent, "x");
    ASSERT_FALSE(created) << parent;
    EXPECT_EQ(created.error().message, base::translate("space.invalid_path")) << parent;
  }
  EXPECT_FALSE(fs::exists(root / ".veltra" / "x"));
}

TEST(TreeNodeForPath, BuildsTheChangedNodeOrNothing) {
  base::TempDirectory dir;
  const fs::path root = dir.path() / "ws";
  write_file(root / ".veltra" / "proxy.mp4");
  write_file(root / "folder" / "a.mp4");
  write_file(root / "notes.txt");

  auto hidden_media = tree_node_for_path(root, root / ".veltra" / "proxy.mp4");
  ASSERT_TRUE(hidden_media) << hidden_media.error().message;
  ASSERT_TRUE(hidden_media->has_value());
  EXPECT_EQ((*hidden_media)->relative_path, ".veltra/proxy.mp4");
  auto hidden = tree_node_for_path(root, root / ".veltra");
  ASSERT_TRUE(hidden);
  EXPECT_FALSE(hidden->has_value());
  auto text = tree_node_for_path(root, root / "notes.txt");
  ASSERT_TRUE(text);
  EXPECT_FALSE(text->has_value());
  auto folder = tree_node_for_path(root, root / "folder");
  ASSERT_TRUE(folder && folder->has_value());
  EXPECT_EQ(ids((*folder)->children), (std::vector<std::string>{"folder/a.mp4"}));
}

TEST(InsertCachedEntryPath, AddsMissingNodesUnderExistingFolders) {
  base::TempDirectory dir;
  const fs::path root = dir.path() / "ws";
  write_file(root / "Youtube" / "old.mp4");
  write_file(root / "file.mp4");
  auto snapshot = workspace_tree_snapshot(root);
  ASSERT_TRUE(snapshot);
  const fs::path canonical(snapshot->root_path);

  const std::vector<std::string> in_youtube = {"Youtube", "x.mp4"};
  insert_cached_entry_path(snapshot->nodes, in_youtube, "", canonical, {5000, std::nullopt});
  const std::vector<std::string> new_folder = {"New", "y.mp4"};
  insert_cached_entry_path(snapshot->nodes, new_folder, "", canonical, {6000, 7000});
  const std::vector<std::string> under_file = {"file.mp4", "z.mp4"};
  insert_cached_entry_path(snapshot->nodes, under_file, "", canonical, {8000, std::nullopt});

  EXPECT_EQ(ids(snapshot->nodes), (std::vector<std::string>{"New", "Youtube", "file.mp4"}));
  const WorkspaceTreeNode* placeholder = find_node(snapshot->nodes, "Youtube/x.mp4");
  ASSERT_NE(placeholder, nullptr);
  EXPECT_FALSE(placeholder->size.has_value());
  EXPECT_EQ(placeholder->created_at, 5000.0);
  EXPECT_FALSE(placeholder->modified_at.has_value());
  EXPECT_EQ(find_node(snapshot->nodes, "Youtube")->children.size(), 2u);
  const WorkspaceTreeNode* folder = find_node(snapshot->nodes, "New");
  ASSERT_NE(folder, nullptr);
  EXPECT_TRUE(folder->is_directory);
  EXPECT_EQ(folder->created_at, 6000.0);
  EXPECT_EQ(folder->modified_at, 7000.0);
  EXPECT_EQ(folder->absolute_path, (canonical / "New").string());
  EXPECT_TRUE(find_node(snapshot->nodes, "file.mp4")->children.empty());
}

}  // namespace
}  // namespace veltra::core
