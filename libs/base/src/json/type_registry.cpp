// Front-end type registration: walks record, enumeration and union descriptors into the type map.
#include "veltra/base/json/type_registry.hpp"

#include <array>
#include <utility>

namespace veltra::base {
namespace {

struct PrimitiveName {
  PrimitiveKind kind;
  std::string_view name;
};
constexpr std::array<PrimitiveName, 17> kPrimitiveNames{{
    {PrimitiveKind::i8, "i8"},     {PrimitiveKind::i16, "i16"},    {PrimitiveKind::i32, "i32"},
    {PrimitiveKind::i64, "i64"},   {PrimitiveKind::i128, "i128"},  {PrimitiveKind::isize, "isize"},
    {PrimitiveKind::u8, "u8"},     {PrimitiveKind::u16, "u16"},    {PrimitiveKind::u32, "u32"},
    {PrimitiveKind::u64, "u64"},   {PrimitiveKind::u128, "u128"},  {PrimitiveKind::usize, "usize"},
    {PrimitiveKind::f32, "f32"},   {PrimitiveKind::f64, "f64"},    {PrimitiveKind::boolean, "bool"},
    {PrimitiveKind::character, "char"}, {PrimitiveKind::text, "String"},
}};

// The primitive named by a descriptor's number name; unknown names (never declared) read as f64.
PrimitiveKind primitive_of_number(std::string_view name) {
  for (const PrimitiveName& p : kPrimitiveNames) {
    if (p.name == name) return p.kind;
  }
  return PrimitiveKind::f64;
}

// FNV-1a, 64 bits: fixed, so identifiers are the same on every build.
std::uint64_t fnv1a(std::string_view text, std::uint64_t hash = 14695981039346656037ull) {
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// Each line of a declared description opens with one space, as the front end's doc comments expect;
// empty lines stay empty.
std::string normalise_description(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (start != 0) out += '\n';
    if (!line.empty() && line.front() != ' ') out += ' ';
    out += line;
    start = end + 1;
  }
  return text.empty() ? std::string() : out;
}

// Replaces every number inside `type` (through arrays, nullables and maps) with `kind`.
DataType with_number(DataType type, PrimitiveKind kind) {
  if (type.kind == DataKind::primitive && type.primitive != PrimitiveKind::boolean &&
      type.primitive != PrimitiveKind::character && type.primitive != PrimitiveKind::text) {
    type.primitive = kind;
  }
  for (DataType& item : type.items) item = with_number(std::move(item), kind);
  return type;
}

// Makes sure the named type `id` is in the map, building it with `build` on first registration.
template <class Build>
DataType register_named(StableTypeId id, TypeCollection& types, Build&& build) {
  if (!types.contains(id)) {
    types.insert_placeholder(id);
    NamedType definition = build();
    definition.id = id;
    types.store(std::move(definition));
  }
  return DataType::reference_to(std::move(id));
}

NamedType named_shell(std::string_view name, std::string_view description, const DefinitionLocation& location) {
  NamedType t;
  t.name = std::string(name);
  t.description = normalise_description(description);
  t.location_file = repository_relative_path(location.file);
  t.location_line = location.line;
  return t;
}

std::string_view registered_name(const RecordDescriptor& d) {
  return d.registered_name.empty() ? d.name : d.registered_name;
}

DataType register_record(const RecordDescriptor& d, TypeCollection& types) {
  const std::string_view name = registered_name(d);
  return register_named(stable_type_id(name, d.location), types, [&] {
    NamedType t = named_shell(name, d.description, d.location);
    t.inner.kind = DataKind::record;
    for (const FieldDescriptor& f : d.fields) t.inner.fields.push_back(register_field(f, types));
    return t;
  });
}

DataType register_enumeration(const EnumDescriptor& d, TypeCollection& types) {
  return register_named(stable_type_id(d.name, d.location), types, [&] {
    NamedType t = named_shell(d.name, d.description, d.location);
    t.inner.kind = DataKind::enumeration;
    t.inner.representation = EnumRepresentation::external;
    for (std::string_view text : d.texts) {
      EnumerationVariant v;
      v.name = std::string(text);
      t.inner.variants.push_back(std::move(v));
    }
    return t;
  });
}

DataType register_union(const UnionDescriptor& d, TypeCollection& types) {
  return register_named(stable_type_id(d.name, d.location), types, [&] {
    NamedType t = named_shell(d.name, d.description, d.location);
    t.inner.kind = DataKind::enumeration;
    t.inner.representation =
        d.tagging == UnionTagging::internal ? EnumRepresentation::internal : EnumRepresentation::adjacent;
    t.inner.tag_key = std::string(d.tag_key);
    if (d.tagging == UnionTagging::adjacent) t.inner.content_key = std::string(d.content_key);
    for (const UnionVariant& u : d.variants) {
      EnumerationVariant v;
      v.name = std::string(u.name);
      v.description = normalise_description(u.description);
      if (u.type == nullptr) {
        v.form = VariantForm::unit;
      } else if (d.tagging == UnionTagging::internal) {
        // The variant's own keys stand beside the tag: the variant record is not a type of its own.
        v.form = VariantForm::named;
        for (const FieldDescriptor& f : u.type().record().fields) v.named.push_back(register_field(f, types));
      } else {
        v.form = VariantForm::positional;
        v.positional.push_back(register_type(u.type(), types));
      }
      t.inner.variants.push_back(std::move(v));
    }
    return t;
  });
}

DataType register_alias(const AliasDescriptor& alias, const TypeInfo& info, TypeCollection& types) {
  return register_named(stable_type_id(alias.name, alias.location), types, [&] {
    NamedType t = named_shell(alias.name, alias.description, alias.location);
    TypeInfo shape = info;
    shape.alias = nullptr;
    t.inner = register_type(shape, types);
    return t;
  });
}

EnumerationVariant positional_variant(std::string name, DataType payload) {
  EnumerationVariant v;
  v.name = std::move(name);
  v.form = VariantForm::positional;
  v.positional.push_back(std::move(payload));
  return v;
}

}  // namespace

std::string_view primitive_name(PrimitiveKind kind) {
  for (const PrimitiveName& p : kPrimitiveNames) {
    if (p.kind == kind) return p.name;
  }
  return "?";
}

bool is_big_integer(PrimitiveKind kind) {
  switch (kind) {
    case PrimitiveKind::i64:
    case PrimitiveKind::i128:
    case PrimitiveKind::isize:
    case PrimitiveKind::u64:
    case PrimitiveKind::u128:
    case PrimitiveKind::usize: return true;
    default: return false;
  }
}

std::string repository_relative_path(std::string_view file) {
  for (std::string_view root : {"libs/", "apps/", "engine/"}) {
    std::size_t at = file.find(root);
    while (at != std::string_view::npos && at != 0 && file[at - 1] != '/') at = file.find(root, at + 1);
    if (at != std::string_view::npos) return std::string(file.substr(at));
  }
  return std::string(file);
}

StableTypeId stable_type_id(std::string_view name, const DefinitionLocation& location) {
  std::uint64_t hash = fnv1a(name);
  hash = fnv1a("\n", hash);
  hash = fnv1a(repository_relative_path(location.file), hash);
  hash = fnv1a(":" + std::to_string(location.line), hash);
  return {std::string(name), hash};
}

DataType DataType::make_primitive(PrimitiveKind kind) {
  DataType t;
  t.kind = DataKind::primitive;
  t.primitive = kind;
  return t;
}

DataType DataType::array_of(DataType element) {
  DataType t;
  t.kind = DataKind::array;
  t.items.push_back(std::move(element));
  return t;
}

DataType DataType::map_of(DataType value) {
  DataType t;
  t.kind = DataKind::map;
  t.items.push_back(make_primitive(PrimitiveKind::text));
  t.items.push_back(std::move(value));
  return t;
}

DataType DataType::nullable_of(DataType inner) {
  DataType t;
  t.kind = DataKind::nullable;
  t.items.push_back(std::move(inner));
  return t;
}

DataType DataType::reference_to(StableTypeId id) {
  DataType t;
  t.kind = DataKind::reference;
  t.reference = std::move(id);
  return t;
}

DataType DataType::empty_tuple() { return DataType{}; }

const DataType& DataType::element() const { return kind == DataKind::map ? items.at(1) : items.at(0); }

bool DataType::operator==(const DataType& other) const {
  return kind == other.kind && primitive == other.primitive && items == other.items && reference == other.reference &&
         fields == other.fields && representation == other.representation && tag_key == other.tag_key &&
         content_key == other.content_key && variants == other.variants &&
         exempt_big_integers == other.exempt_big_integers;
}

bool TypeCollection::contains(const StableTypeId& id) const { return entries_.contains(id); }

const NamedType* TypeCollection::find(const StableTypeId& id) const {
  auto it = entries_.find(id);
  if (it == entries_.end() || !it->second) return nullptr;
  return &*it->second;
}

const NamedType* TypeCollection::find_by_name(std::string_view name) const {
  for (const auto& [id, entry] : entries_) {
    if (id.name == name && entry) return &*entry;
  }
  return nullptr;
}

std::vector<const NamedType*> TypeCollection::definitions() const {
  std::vector<const NamedType*> out;
  out.reserve(entries_.size());
  for (const auto& [id, entry] : entries_) {
    if (entry) out.push_back(&*entry);
  }
  return out;  // the map's order: name, then hash
}

void TypeCollection::insert_placeholder(const StableTypeId& id) { entries_.try_emplace(id); }

void TypeCollection::store(NamedType definition) {
  ++builds_;
  StableTypeId id = definition.id;
  entries_.insert_or_assign(std::move(id), std::optional<NamedType>(std::move(definition)));
}

RecordField register_field(const FieldDescriptor& field, TypeCollection& types) {
  RecordField out;
  out.key = std::string(field.key);
  out.description = normalise_description(field.description);
  out.optional = field.presence == Presence::defaulted || field.write_rule != WriteRule::always;
  out.type = register_type(field.type(), types);
  if (!field.exported_number.empty()) out.type = with_number(std::move(out.type), primitive_of_number(field.exported_number));
  return out;
}

DataType register_json_value(TypeCollection& types) {
  static constexpr DefinitionLocation location{__builtin_FILE(), __builtin_LINE()};
  return register_named(stable_type_id("JsonValue", location), types, [&] {
    NamedType t = named_shell("JsonValue", "", location);
    t.inner.kind = DataKind::enumeration;
    t.inner.representation = EnumRepresentation::untagged;
    const DataType self = DataType::reference_to(stable_type_id("JsonValue", location));

    EnumerationVariant null_variant;
    null_variant.name = "Null";
    t.inner.variants.push_back(std::move(null_variant));
    t.inner.variants.push_back(positional_variant("Bool", DataType::make_primitive(PrimitiveKind::boolean)));

    // A JSON number is a float or an integer of either sign; it is exempt from the big-integer check.
    DataType number;
    number.kind = DataKind::enumeration;
    number.representation = EnumRepresentation::untagged;
    number.exempt_big_integers = true;
    number.variants.push_back(positional_variant("Float", DataType::make_primitive(PrimitiveKind::f64)));
    number.variants.push_back(positional_variant("PosInt", DataType::make_primitive(PrimitiveKind::u64)));
    number.variants.push_back(positional_variant("NegInt", DataType::make_primitive(PrimitiveKind::i64)));
    t.inner.variants.push_back(positional_variant("Number", std::move(number)));

    t.inner.variants.push_back(positional_variant("String", DataType::make_primitive(PrimitiveKind::text)));
    t.inner.variants.push_back(positional_variant("Array", DataType::array_of(self)));
    t.inner.variants.push_back(positional_variant("Object", DataType::map_of(self)));
    return t;
  });
}

DataType register_type(const TypeInfo& info, TypeCollection& types) {
  if (info.alias != nullptr) return register_alias(*info.alias, info, types);
  switch (info.kind) {
    case ValueKind::string: return DataType::make_primitive(PrimitiveKind::text);
    case ValueKind::boolean: return DataType::make_primitive(PrimitiveKind::boolean);
    case ValueKind::integer:
    case ValueKind::floating: return DataType::make_primitive(primitive_of_number(info.number_name));
    case ValueKind::list: return DataType::array_of(register_type(info.element(), types));
    case ValueKind::map: return DataType::map_of(register_type(info.element(), types));
    case ValueKind::optional: return DataType::nullable_of(register_type(info.element(), types));
    case ValueKind::record: return register_record(info.record(), types);
    case ValueKind::enumeration: return register_enumeration(info.enumeration(), types);
    case ValueKind::tagged_union: return register_union(info.tagged_union(), types);
    case ValueKind::json_value: return register_json_value(types);
  }
  return register_json_value(types);
}

}  // namespace veltra::base
