// Reading the podcast store file (podcast_session_records.hpp).
#include "veltra/servers/podcast_session_records.hpp"

#include "small_platform_file.hpp"
#include "veltra/core/json_reader.hpp"
#include "veltra/core/messages.hpp"

namespace veltra::servers {

core::Result<PodcastStore> read_podcast_store(const std::filesystem::path& path) {
  const SmallFile file = read_small_file(path, kPodcastStoreMaxBytes);
  if (file.state == SmallFile::State::missing) return PodcastStore{};
  if (file.state != SmallFile::State::read) return core::fail(core::translate("rust.xiaoyuzhou.storage"));
  core::JsonResult<PodcastStore> store = core::read_record_from_text<PodcastStore>(file.bytes);
  if (!store) return core::fail(core::translate("rust.xiaoyuzhou.storage"));
  return std::move(*store);
}

}  // namespace veltra::servers
