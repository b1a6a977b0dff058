// The catalogue group "application": preferences, recovery errors, the environment snapshot, the
// CLI, bundled packages, the model CDN packet and analytics events. Lists the types for the
// front-end registration; each type's descriptor is built once, in the module that declares it.
#pragma once

#include "veltra/core/analytics/analytics_properties.hpp"
#include "veltra/core/config/cli_install_records.hpp"
#include "veltra/core/config/preferences.hpp"
#include "veltra/core/config/recovery.hpp"
#include "veltra/env/environment/env.hpp"
#include "veltra/servers/model_catalog/model_cdn_packet.hpp"

// clang-format off
#define VELTRA_CATALOGUE_APPLICATION(X) \
  X(record, core::AppPreferences) \
  X(tagged_union, core::RecoveryError) \
  X(record, env::AppEnvSnapshot) \
  X(record, core::CliInstallationStatus) \
  X(record, core::BundledSkillPackage) \
  X(record, core::BundledBrowserExtensionPackage) \
  X(alias, servers::ModelCdnPacket) \
  X(tagged_union, core::FrontendAnalyticsEvent) \
  X(record, core::PageProperties) \
  X(record, core::AnalyticsRequestProperties) \
  X(record, core::ExportProperties) \
  X(record, core::UpdateProperties) \
  X(enumeration, core::AnalyticsSource) \
  X(enumeration, core::AnalyticsMode) \
  X(enumeration, core::AnalyticsPage) \
  X(enumeration, core::DurationBucket) \
  X(enumeration, core::ExportKind) \
  X(enumeration, core::UpdateStage) \
  X(enumeration, core::UpdateOutcome)
