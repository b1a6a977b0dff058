// The JSON descriptors of the types declared in analytics_properties.hpp, built once for the whole program.
#include "veltra/core/analytics/analytics_properties.hpp"

VELTRA_INSTANTIATE_ENUMERATION(veltra::core::AnalyticsSource)
VELTRA_INSTANTIATE_ENUMERATION(veltra::core::AnalyticsMode)
VELTRA_INSTANTIATE_ENUMERATION(veltra::core::DurationBucket)
VELTRA_INSTANTIATE_ENUMERATION(veltra::core::AnalyticsPage)
VELTRA_INSTANTIATE_ENUMERATION(veltra::core::ExportKind)
VELTRA_INSTANTIATE_ENUMERATION(veltra::core::UpdateStage)
VELTRA_INSTANTIATE_ENUMERATION(veltra::core::UpdateOutcome)
VELTRA_INSTANTIATE_RECORD(veltra::core::AnalyticsRequestProperties)
VELTRA_INSTANTIATE_RECORD(veltra::core::PageProperties)
VELTRA_INSTANTIATE_RECORD(veltra::core::ExportProperties)
VELTRA_INSTANTIATE_RECORD(veltra::core::UpdateProperties)
VELTRA_INSTANTIATE_UNION(veltra::core::FrontendAnalyticsEvent)
