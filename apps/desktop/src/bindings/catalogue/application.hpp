// The catalogue group "application": preferences, recovery errors, the environment snapshot, the CLI,
// bundled packages, the model CDN packet and analytics events. Declares the explicit instantiations of
// their descriptors, which application.cpp defines, so a unit that includes this header never compiles
// their JSON readers and writers itself.
#pragma once

#include "bindings/catalogue/descriptor_instances.hpp"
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

// The alternatives of `RecoveryError`, which the front end knows only as the union's variants: compiled
// here as well, though not registered on their own.
#define VELTRA_CATALOGUE_APPLICATION_UNION_ALTERNATIVES(X) \
  X(record, core::recovery_error::ValidationError) \
  X(record, core::recovery_error::DataTooLarge) \
  X(record, core::recovery_error::IoError) \
  X(record, core::recovery_error::ParseError)
// clang-format on

namespace veltra {
VELTRA_CATALOGUE_APPLICATION(VELTRA_DECLARE_DESCRIPTOR_INSTANCE)
VELTRA_CATALOGUE_APPLICATION_UNION_ALTERNATIVES(VELTRA_DECLARE_DESCRIPTOR_INSTANCE)
}  // namespace veltra
