// The catalogue group "search": workspace subtitle and frame search, and media indexes. Lists the
// types for the front-end registration; each type's descriptor is built once, in the module that
// declares it.
#pragma once

#include "veltra/core/indexing/index_records.hpp"
#include "veltra/core/search/search_request_records.hpp"
#include "veltra/workflows/search/search_result_records.hpp"

// clang-format off
#define VELTRA_CATALOGUE_SEARCH(X) \
  X(record, core::WorkspaceSubtitleSearchRequest) \
  X(record, workflows::WorkspaceSubtitleSearchResult) \
  X(record, workflows::WorkspaceSubtitleSearchAudioEvent) \
  X(record, workflows::WorkspaceSubtitleSearchFacets) \
  X(record, workflows::WorkspaceSubtitleSearchSpeakerFacet) \
  X(record, workflows::WorkspaceSubtitleSearchValueFacet) \
  X(record, workflows::WorkspaceSubtitleTextSearchResult) \
  X(record, workflows::WorkspaceFrameSearchResult) \
  X(record, core::BatchIndexResult) \
  X(record, core::IndexingFailure) \
  X(record, core::IndexedMediaFile) \
  X(record, core::IndexedMediaAsset)
// clang-format on

