// The result limit of a subtitle search request.
#include "veltra/core/search/search_request_records.hpp"

namespace veltra::core {

base::Result<std::uint32_t> effective_search_limit(const WorkspaceSubtitleSearchRequest& request) {
  if (!request.limit) return 15U;
  if (*request.limit < 1 || *request.limit > 50) return base::fail("invalid result limit");
  return *request.limit;
}

}  // namespace veltra::core

VELTRA_INSTANTIATE_RECORD(veltra::core::WorkspaceSubtitleSearchRequest)
