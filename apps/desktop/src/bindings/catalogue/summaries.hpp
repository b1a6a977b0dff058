// The catalogue group "summaries": video summaries, their options, reuse estimates and chapter
// keyframes. Lists the types for the front-end registration; each type's descriptor is built once,
// in the module that declares it.
#pragma once

#include "veltra/models/video_notes/video_note_records.hpp"
#include "veltra/models/video_notes/video_summary_options.hpp"
#include "veltra/models/video_notes/video_summary_records.hpp"
#include "veltra/models/workspaces/workspace_records.hpp"
#include "veltra/workflows/summary/reuse_estimate_records.hpp"

// clang-format off
#define VELTRA_CATALOGUE_SUMMARIES(X) \
  X(record, models::VideoSummary) \
  X(record, models::SummaryChapter) \
  X(record, models::SummaryPoint) \
  X(record, models::SummaryQuote) \
  X(record, models::SummaryConclusion) \
  X(record, models::SummaryItem) \
  X(record, models::SummaryTerm) \
  X(record, models::SummaryResource) \
  X(record, models::SummarySelectedFrame) \
  X(record, models::SummaryCorrection) \
  X(record, models::VideoSummaryOptions) \
  X(record, models::VideoSummarySectionOption) \
  X(record, workflows::SummaryReuseEstimate) \
  X(record, workflows::TranslationReuseEstimate) \
  X(record, models::ChapterKeyframe)
// clang-format on

