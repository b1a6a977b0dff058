// Which kind of media a workspace file is, decided by the file name's extension alone: the fixed
// video and audio extension tables that the directory watcher and the indexing runs share.
//
// Invariants: pure functions over the name; nothing here touches the file system. Extensions are
// compared after full Unicode lower-casing, so "clip.MOV" is a video.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace veltra::core {

// The lower-cased extension of the path's last component: the text after its last ".". None when
// the name has no dot, when its only dot is its first character (".mp4"), for "." and "..", and for a
// path without a last component; a name ending in "." has the empty extension.
std::optional<std::string> lowercase_extension(const std::filesystem::path& path);

// "video" for mp4, mov, mkv, avi, webm, m4v, flv, wmv, mpg, mpeg; "audio" for mp3, wav, m4a, aac,
// flac, ogg, opus, aiff, wma; none otherwise. Compared exactly: "MP4" has no media type.
std::optional<std::string_view> media_type_for_extension(std::optional<std::string_view> extension);

// Whether the path's lower-cased extension has the media type "video".
bool is_video_path(const std::filesystem::path& path);

}  // namespace veltra::core
