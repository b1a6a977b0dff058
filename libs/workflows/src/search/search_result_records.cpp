// The JSON descriptors of the types declared in search_result_records.hpp, built once for the whole program.
#include "veltra/workflows/search/search_result_records.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::workflows::WorkspaceSubtitleSearchAudioEvent)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::WorkspaceSubtitleSearchResult)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::WorkspaceSubtitleSearchSpeakerFacet)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::WorkspaceSubtitleSearchValueFacet)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::WorkspaceSubtitleSearchFacets)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::WorkspaceSubtitleTextSearchResult)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::WorkspaceFrameSearchResult)
