// How a catalogue group (bindings/catalogue/<group>.hpp) lists its types and has their descriptors
// compiled once. A group lists its types as X(kind, type) entries, the type named from namespace
// `veltra`, kind being record, enumeration, tagged_union or alias (a named array with a codec of its
// own, nothing to instantiate). Its header declares the explicit instantiation of each entry's
// descriptor (`VELTRA_DECLARE_DESCRIPTOR_INSTANCE`), its <group>.cpp defines it
// (`VELTRA_DEFINE_DESCRIPTOR_INSTANCE`), both at namespace `veltra` scope.
//
// A record's descriptor holds the entry points of the record's JSON reader and writer (one per field),
// so instantiating it compiles the whole reader and writer; every other unit that includes the
// group's header only calls them. A record's nested records are compiled by their own groups, or, when
// no group lists them, wherever their parent is.
#pragma once

#include "veltra/base/json/record.hpp"

#define VELTRA_DESCRIPTOR_INSTANCE_record(prefix_, type_) \
  prefix_ template const base::RecordDescriptor& base::record_descriptor<type_>();
#define VELTRA_DESCRIPTOR_INSTANCE_enumeration(prefix_, type_) \
  prefix_ template const base::EnumDescriptor& base::enum_descriptor<type_>();
#define VELTRA_DESCRIPTOR_INSTANCE_tagged_union(prefix_, type_) \
  prefix_ template const base::UnionDescriptor& base::union_descriptor<type_>();
#define VELTRA_DESCRIPTOR_INSTANCE_alias(prefix_, type_)

#define VELTRA_DECLARE_DESCRIPTOR_INSTANCE(kind_, type_) VELTRA_DESCRIPTOR_INSTANCE_##kind_(extern, type_)
#define VELTRA_DEFINE_DESCRIPTOR_INSTANCE(kind_, type_) VELTRA_DESCRIPTOR_INSTANCE_##kind_(, type_)
