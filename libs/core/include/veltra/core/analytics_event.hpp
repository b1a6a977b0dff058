// The product-analytics event that the front end reports: an adjacently tagged union, {"event": name}
// for the events without properties and {"event": name, "properties": {...}} for the others. A unit
// event accepts only null under "properties"; unknown event names are refused by the reader.
#pragma once

#include <variant>

#include "veltra/core/analytics_properties.hpp"
#include "veltra/core/record.hpp"

namespace veltra::core {

// One analytics event; the alternative's index is the event's position in the name list below.
struct FrontendAnalyticsEvent {
  std::variant<std::monostate, std::monostate, std::monostate, std::monostate, std::monostate, PageProperties,
               AnalyticsRequestProperties, AnalyticsRequestProperties, AnalyticsRequestProperties,
               AnalyticsRequestProperties, AnalyticsRequestProperties, AnalyticsRequestProperties, ExportProperties,
               UpdateProperties>
      event;
};
constexpr auto describe_type(std::type_identity<FrontendAnalyticsEvent>) {
  return adjacently_tagged("FrontendAnalyticsEvent", &FrontendAnalyticsEvent::event, "event", "properties",
                           {"app_opened", "app_foregrounded", "onboarding_started", "onboarding_completed",
                            "onboarding_skipped", "page_viewed", "download_requested", "transcription_requested",
                            "summary_requested", "translation_requested", "correction_requested",
                            "marking_requested", "content_exported", "update_result"});
}

}  // namespace veltra::core
