// The properties of the product-analytics events that the front end reports (the `properties` of a
// `FrontendAnalyticsEvent`): request events, page views, exports and self-update results, with the
// fixed names of their choice fields.
//
// Invariants: snake_case keys, unknown keys skipped, strict rules. Choice fields are JSON strings of
// the declared names (case-sensitive); the one-key object form with a null value (`{"home":null}`) is
// read too. The writer puts keys in declaration order and a choice as its name.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "veltra/base/json/record.hpp"

namespace veltra::core {

// Where in the product a request or export started.
enum class AnalyticsSource : std::uint8_t {
  home, onboarding, video_toolbar, bilibili, youtube, xiaohongshu, xiaoyuzhou, kuaishou, cli,
  browser_extension, scheduled_task, unknown
};
constexpr auto describe_type(std::type_identity<AnalyticsSource>) {
  using E = AnalyticsSource;
  return base::enumeration<E>("AnalyticsSource")
      .variants({{E::home, "home"},
                 {E::onboarding, "onboarding"},
                 {E::video_toolbar, "video_toolbar"},
                 {E::bilibili, "bilibili"},
                 {E::youtube, "youtube"},
                 {E::xiaohongshu, "xiaohongshu"},
                 {E::xiaoyuzhou, "xiaoyuzhou"},
                 {E::kuaishou, "kuaishou"},
                 {E::cli, "cli"},
                 {E::browser_extension, "browser_extension"},
                 {E::scheduled_task, "scheduled_task"},
                 {E::unknown, "unknown"}});
}

// Local, hosted or automatic processing.
enum class AnalyticsMode : std::uint8_t { local, remote, automatic };
constexpr auto describe_type(std::type_identity<AnalyticsMode>) {
  using E = AnalyticsMode;
  return base::enumeration<E>("AnalyticsMode").variants({{E::local, "local"}, {E::remote, "remote"}, {E::automatic, "auto"}});
}

// Length class of the media.
enum class DurationBucket : std::uint8_t {
  under_1_min, from_1_to_5_min, from_5_to_10_min, from_10_to_30_min, from_30_to_60_min, over_60_min, unknown
};
constexpr auto describe_type(std::type_identity<DurationBucket>) {
  using E = DurationBucket;
  return base::enumeration<E>("DurationBucket")
      .variants({{E::under_1_min, "under_1_min"},
                 {E::from_1_to_5_min, "1_5_min"},
                 {E::from_5_to_10_min, "5_10_min"},
                 {E::from_10_to_30_min, "10_30_min"},
                 {E::from_30_to_60_min, "30_60_min"},
                 {E::over_60_min, "over_60_min"},
                 {E::unknown, "unknown"}});
}

// The page shown.
enum class AnalyticsPage : std::uint8_t {
  home, video_detail, directory, settings, bilibili, youtube, xiaohongshu, xiaoyuzhou, kuaishou, search,
  task_queue, models, local_models, usage, scheduled_tasks, categories, speakers
};
constexpr auto describe_type(std::type_identity<AnalyticsPage>) {
  using E = AnalyticsPage;
  return base::enumeration<E>("AnalyticsPage")
      .variants({{E::home, "home"},
                 {E::video_detail, "video_detail"},
                 {E::directory, "directory"},
                 {E::settings, "settings"},
                 {E::bilibili, "bilibili"},
                 {E::youtube, "youtube"},
                 {E::xiaohongshu, "xiaohongshu"},
                 {E::xiaoyuzhou, "xiaoyuzhou"},
                 {E::kuaishou, "kuaishou"},
                 {E::search, "search"},
                 {E::task_queue, "task_queue"},
                 {E::models, "models"},
                 {E::local_models, "local_models"},
                 {E::usage, "usage"},
                 {E::scheduled_tasks, "scheduled_tasks"},
                 {E::categories, "categories"},
                 {E::speakers, "speakers"}});
}

// What was exported.
enum class ExportKind : std::uint8_t { transcript, summary, screenshot, media, notes };
constexpr auto describe_type(std::type_identity<ExportKind>) {
  using E = ExportKind;
  return base::enumeration<E>("ExportKind")
      .variants({{E::transcript, "transcript"},
                 {E::summary, "summary"},
                 {E::screenshot, "screenshot"},
                 {E::media, "media"},
                 {E::notes, "notes"}});
}

// Which step of the self-update.
enum class UpdateStage : std::uint8_t { check, download_install };
constexpr auto describe_type(std::type_identity<UpdateStage>) {
  using E = UpdateStage;
  return base::enumeration<E>("UpdateStage").variants({{E::check, "check"}, {E::download_install, "download_install"}});
}

// How a self-update step ended.
enum class UpdateOutcome : std::uint8_t { started, available, up_to_date, completed, failed };
constexpr auto describe_type(std::type_identity<UpdateOutcome>) {
  using E = UpdateOutcome;
  return base::enumeration<E>("UpdateOutcome")
      .variants({{E::started, "started"},
                 {E::available, "available"},
                 {E::up_to_date, "up_to_date"},
                 {E::completed, "completed"},
                 {E::failed, "failed"}});
}

// Properties of download_requested, transcription_requested, summary_requested,
// translation_requested, correction_requested and marking_requested.
struct AnalyticsRequestProperties {
  AnalyticsSource source = AnalyticsSource::unknown;
  std::optional<AnalyticsMode> mode;
  std::optional<std::string> model;
  std::optional<std::string> language;
  std::optional<DurationBucket> duration_bucket;
  bool operator==(const AnalyticsRequestProperties&) const = default;
};
constexpr auto describe_type(std::type_identity<AnalyticsRequestProperties>) {
  using R = AnalyticsRequestProperties;
  return base::record<R>("AnalyticsRequestProperties")
      .fields(base::required_field("source", &R::source), base::optional_field("mode", &R::mode),
              base::optional_field("model", &R::model), base::optional_field("language", &R::language),
              base::optional_field("duration_bucket", &R::duration_bucket))
      .read_rules(base::strict_read_rules);
}

// Properties of page_viewed.
struct PageProperties {
  AnalyticsPage page = AnalyticsPage::home;
  bool operator==(const PageProperties&) const = default;
};
constexpr auto describe_type(std::type_identity<PageProperties>) {
  return base::record<PageProperties>("PageProperties")
      .fields(base::required_field("page", &PageProperties::page))
      .read_rules(base::strict_read_rules);
}

// Properties of content_exported.
struct ExportProperties {
  ExportKind kind = ExportKind::transcript;
  AnalyticsSource source = AnalyticsSource::unknown;
  bool operator==(const ExportProperties&) const = default;
};
constexpr auto describe_type(std::type_identity<ExportProperties>) {
  return base::record<ExportProperties>("ExportProperties")
      .fields(base::required_field("kind", &ExportProperties::kind), base::required_field("source", &ExportProperties::source))
      .read_rules(base::strict_read_rules);
}

// Properties of update_result.
struct UpdateProperties {
  UpdateStage stage = UpdateStage::check;
  UpdateOutcome outcome = UpdateOutcome::started;
  std::optional<std::string> error_code;
  bool operator==(const UpdateProperties&) const = default;
};
constexpr auto describe_type(std::type_identity<UpdateProperties>) {
  using R = UpdateProperties;
  return base::record<R>("UpdateProperties")
      .fields(base::required_field("stage", &R::stage), base::required_field("outcome", &R::outcome),
              base::optional_field("error_code", &R::error_code))
      .read_rules(base::strict_read_rules);
}

// A product analytics event reported by the front end: {"event": "<name>", "properties": {...}}, a unit
// event without "properties". Variants in the order of `kFrontendAnalyticsEventNames`; several share
// one property record, so a value is built by index (`std::in_place_index<I>`).
struct FrontendAnalyticsEvent {
  std::variant<std::monostate, std::monostate, std::monostate, std::monostate, std::monostate, PageProperties,
               AnalyticsRequestProperties, AnalyticsRequestProperties, AnalyticsRequestProperties,
               AnalyticsRequestProperties, AnalyticsRequestProperties, AnalyticsRequestProperties, ExportProperties,
               UpdateProperties>
      event;
  bool operator==(const FrontendAnalyticsEvent&) const = default;
};
inline constexpr std::array<std::string_view, 14> kFrontendAnalyticsEventNames{
    "app_opened",           "app_foregrounded",    "onboarding_started",    "onboarding_completed",
    "onboarding_skipped",   "page_viewed",         "download_requested",    "transcription_requested",
    "summary_requested",    "translation_requested", "correction_requested", "marking_requested",
    "content_exported",     "update_result"};
constexpr auto describe_type(std::type_identity<FrontendAnalyticsEvent>) {
  return base::adjacently_tagged("FrontendAnalyticsEvent", &FrontendAnalyticsEvent::event, "event", "properties",
                           kFrontendAnalyticsEventNames);
}

}  // namespace veltra::core

// Built once, in src/analytics/analytics_properties.cpp.
VELTRA_EXTERN_ENUMERATION(veltra::core::AnalyticsSource)
VELTRA_EXTERN_ENUMERATION(veltra::core::AnalyticsMode)
VELTRA_EXTERN_ENUMERATION(veltra::core::DurationBucket)
VELTRA_EXTERN_ENUMERATION(veltra::core::AnalyticsPage)
VELTRA_EXTERN_ENUMERATION(veltra::core::ExportKind)
VELTRA_EXTERN_ENUMERATION(veltra::core::UpdateStage)
VELTRA_EXTERN_ENUMERATION(veltra::core::UpdateOutcome)
VELTRA_EXTERN_RECORD(veltra::core::AnalyticsRequestProperties)
VELTRA_EXTERN_RECORD(veltra::core::PageProperties)
VELTRA_EXTERN_RECORD(veltra::core::ExportProperties)
VELTRA_EXTERN_RECORD(veltra::core::UpdateProperties)
VELTRA_EXTERN_UNION(veltra::core::FrontendAnalyticsEvent)
