// The catalogue group "exports": export requests and results. Declares the explicit instantiations of
// their descriptors, which exports.cpp defines, so a unit that includes this header never compiles
// their JSON readers and writers itself.
#pragma once

#include "bindings/catalogue/descriptor_instances.hpp"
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

namespace veltra {
VELTRA_CATALOGUE_EXPORTS(VELTRA_DECLARE_DESCRIPTOR_INSTANCE)
}  // namespace veltra
