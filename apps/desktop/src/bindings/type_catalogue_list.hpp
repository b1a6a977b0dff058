// The catalogue of registered front-end types as one list, in catalogue order: every record,
// enumeration, tagged union and named array that crosses the command bridge (type_catalogue.hpp
// registers them in this order). The list is the concatenation of the catalogue groups
// (bindings/catalogue/<group>.hpp); units that need only some groups include only those. Each type's
// descriptor (and with it its JSON reader and writer) is built once, in the module that declares it
// (VELTRA_EXTERN_RECORD in its header).
//
// One entry: X(kind, type), kind being record, enumeration, tagged_union or alias (a named array with a
// codec of its own), the type named from namespace `veltra`.
//
// A type that crosses the bridge but is missing here still works everywhere, but the front end's
// bindings would only define it while a command names it.
#pragma once

#include "bindings/catalogue/application.hpp"
#include "bindings/catalogue/corrections.hpp"
#include "bindings/catalogue/exports.hpp"
#include "bindings/catalogue/platforms.hpp"
#include "bindings/catalogue/search.hpp"
#include "bindings/catalogue/speakers.hpp"
#include "bindings/catalogue/summaries.hpp"
#include "bindings/catalogue/tasks.hpp"
#include "bindings/catalogue/transcripts.hpp"
#include "bindings/catalogue/workspaces.hpp"

// The whole catalogue, in catalogue order.
#define VELTRA_DESKTOP_CATALOGUE(X) \
  VELTRA_CATALOGUE_TRANSCRIPTS(X)   \
  VELTRA_CATALOGUE_SPEAKERS(X)      \
  VELTRA_CATALOGUE_CORRECTIONS(X)   \
  VELTRA_CATALOGUE_SUMMARIES(X)     \
  VELTRA_CATALOGUE_WORKSPACES(X)    \
  VELTRA_CATALOGUE_SEARCH(X)        \
  VELTRA_CATALOGUE_PLATFORMS(X)     \
  VELTRA_CATALOGUE_TASKS(X)         \
  VELTRA_CATALOGUE_EXPORTS(X)       \
  VELTRA_CATALOGUE_APPLICATION(X)
