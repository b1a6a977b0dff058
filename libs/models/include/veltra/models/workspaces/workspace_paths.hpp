// The checks every path from outside a workspace goes through before the file system sees it: the
// folder a workspace is registered from, and paths relative to a workspace folder.
//
// Invariants:
//   - A relative path that passes a check names a place inside the workspace folder: no root, drive
//     prefix, ".." or leading "." component, and no symbolic link on the way that leads outside the
//     (canonical) workspace folder. Both "/" and "\" count as separators in these checks, so a path
//     that would climb out on Windows is refused here too.
//   - A text holding a NUL byte is refused: the operating system would cut it short and act on a path
//     other than the one that was checked.
//   - Nothing here creates, changes or deletes anything; each call reads the file system afresh, so a
//     path checked now can still be swapped for a link later by someone with write access to the
//     workspace.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "veltra/base/errors/result.hpp"

namespace veltra::models {

// The field label the workspace operations pass to `resolve_workspace_directory`.
inline constexpr std::string_view workspace_path_label = "Workspace path";

// The canonical path of an existing directory named by an absolute path text (trimmed of white space).
// Fails with `label` + " cannot be empty", " must be an absolute path", " does not exist: <reason>",
// " must point to a directory" (a symbolic link, even with a trailing "/", is not a directory), or
// "Failed to resolve <label>: <reason>".
base::Result<std::filesystem::path> resolve_workspace_directory(std::string_view path_text, std::string_view label);

// The relative path trimmed of white space and then of "/" at both ends, when each of its components
// is a plain name ("a//b" and "a/./b" pass). Fails with "Workspace relative path cannot be empty" or
// "Workspace relative path contains invalid segments" (root, drive prefix, "..", leading ".", NUL).
base::Result<std::string> normalize_workspace_relative_path(std::string_view relative_path);

// The canonical path of an existing regular file inside `root`, which must be canonical (a root that
// is not refuses every path). Fails with the texts of `normalize_workspace_relative_path`, "Failed to
// resolve workspace media file <joined>: <reason>", "Workspace media file escapes the workspace root:
// <canonical>", the localised `space.invalid_path` text when the path or the file it resolves to lies
// in ".git", ".veltra" or ".miravo", "Failed to inspect workspace media file <canonical>: <reason>" or "Workspace media
// path must point to a file: <canonical>" (a directory, device, pipe or socket).
base::Result<std::filesystem::path> resolve_workspace_media_file(const std::filesystem::path& root,
                                                                 std::string_view relative_path);

// The canonical form of `root` joined with the relative path, taken as it is (not trimmed); the target
// need not exist. Fails with the localised `space.invalid_path` text when the path is empty, has a
// root, drive prefix, ".." or leading "." component, starts with ".git", ".veltra" or ".miravo", or
// when its nearest existing ancestor resolves outside the root or into one of those three folders
// (a dangling symbolic link on the way is refused too); fails with the system's text when the root
// or that ancestor cannot be resolved.
base::Result<std::filesystem::path> resolve_workspace_relative_path(const std::filesystem::path& root,
                                                                    std::string_view relative_path);

// The one relative text of the entry that the relative path names: its parent resolved (links on the
// way followed, "a//b", "a/./b" and a trailing "/" folded), its own name kept as given (a link is not
// followed), made relative to the canonical root with "/" separators. Fails as
// `resolve_workspace_relative_path` does, and with `space.invalid_path` when the result is the root
// itself, lies outside it or starts with one of the hidden folders.
base::Result<std::string> canonical_workspace_entry_path(const std::filesystem::path& root,
                                                         std::string_view relative_path);

}  // namespace veltra::models
