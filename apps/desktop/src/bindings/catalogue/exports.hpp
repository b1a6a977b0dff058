// The catalogue group "exports": export requests and results. Lists the types for the front-end
// registration; each type's descriptor is built once, in the module that declares it.
#pragma once

#include "veltra/core/export/export_frame_request.hpp"
#include "veltra/core/export/export_records.hpp"

// clang-format off
#define VELTRA_CATALOGUE_EXPORTS(X) \
  X(enumeration, core::ExportMode) \
  X(record, core::ExportSegmentInput) \
  X(record, core::ExportMediaRequest) \
  X(record, core::ExportMediaResult) \
  X(record, core::ExportShotInput) \
  X(record, core::ExportShotsRequest) \
  X(record, core::ExportShotsResult) \
  X(record, core::ExportTimelineRequest) \
  X(record, core::ExportTimelineResult) \
  X(record, core::ExportVideoFrameRequest)
// clang-format on

