// Reading the podcast store file (podcast_session_records.hpp).
#include "veltra/servers/podcast/podcast_session_records.hpp"

#include "favorites/small_platform_file.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/i18n/messages.hpp"

namespace veltra::servers {

base::Result<PodcastStore> read_podcast_store(const std::filesystem::path& path) {
  const SmallFile file = read_small_file(path, kPodcastStoreMaxBytes);
  if (file.state == SmallFile::State::missing) return PodcastStore{};
  if (file.state != SmallFile::State::read) return base::fail(base::translate("rust.xiaoyuzhou.storage"));
  base::JsonResult<PodcastStore> store = base::read_record_from_text<PodcastStore>(file.bytes);
  if (!store) return base::fail(base::translate("rust.xiaoyuzhou.storage"));
  return std::move(*store);
}

}  // namespace veltra::servers

VELTRA_INSTANTIATE_RECORD(veltra::servers::PodcastSession)
VELTRA_INSTANTIATE_RECORD(veltra::servers::PodcastStore)
