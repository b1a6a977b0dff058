// Front-end type registration: the registry form of every record, enumeration and tagged union that
// crosses the command bridge, derived from their record descriptors (record.hpp), never from a second
// hand-written table. The TypeScript bindings generator renders what is collected here.
//
// A `TypeCollection` holds one entry per named type under its stable identifier (the type's name with a
// 64-bit hash of its name and definition location). Registering a named type inserts a placeholder
// first and then builds the definition, so a type that refers to itself (a tree node and its
// children), directly or through other types, is built exactly once; every later registration only
// returns a reference. Keys, variants and command arguments that hold a named type always carry a
// reference, never a copy of its definition.
//
// Field rules: a key is optional (may be absent) when the descriptor defaults it or the writer may leave
// it out (a write rule other than `always`); a key is nullable when its member is a std::optional. The
// two are independent. Numbers keep the member's type unless the field declares the type the front end
// sees (`.exported_as("f64")`). The built-in `JsonValue` stands for any JSON value.
//
// Workload: one build per command registry at start-up or per generator run; a few hundred types.
// Nothing here is shared between threads.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::base {

enum class PrimitiveKind : std::uint8_t {
  i8, i16, i32, i64, i128, isize, u8, u16, u32, u64, u128, usize, f32, f64, boolean, character, text
};

// "i32", "f64", "bool", "char", "String", ...
std::string_view primitive_name(PrimitiveKind kind);
// True for the integer kinds of 64 bits or more (and the pointer-sized ones).
bool is_big_integer(PrimitiveKind kind);

// The identity of a named type: its name and a hash fixed by its name and definition location.
struct StableTypeId {
  std::string name;
  std::uint64_t hash = 0;
  auto operator<=>(const StableTypeId&) const = default;
};

// The identifier of a type named `name` and declared at `location` (the path is taken from the
// repository root, so the identifier does not depend on where the sources are checked out).
StableTypeId stable_type_id(std::string_view name, const DefinitionLocation& location);

// `file` from the repository root ("libs/core/include/veltra/core/config/preferences.hpp") when it lies under
// libs/, apps/ or engine/; otherwise unchanged.
std::string repository_relative_path(std::string_view file);

enum class DataKind : std::uint8_t { primitive, array, map, nullable, reference, record, enumeration, tuple };
enum class EnumRepresentation : std::uint8_t { external, internal, adjacent, untagged };
enum class VariantForm : std::uint8_t { unit, positional, named };

struct RecordField;
struct EnumerationVariant;

// The shape of one value.
struct DataType {
  DataKind kind = DataKind::tuple;
  PrimitiveKind primitive = PrimitiveKind::text;  // primitive
  std::vector<DataType> items;                    // array: element; map: key, value; nullable: inner;
                                                  // tuple: elements (only the empty tuple occurs)
  StableTypeId reference;                         // reference
  std::vector<RecordField> fields;                // record
  EnumRepresentation representation = EnumRepresentation::external;  // enumeration
  std::string tag_key;                                               // internal and adjacent
  std::string content_key;                                           // adjacent
  std::vector<EnumerationVariant> variants;
  bool exempt_big_integers = false;  // the number part of JsonValue only

  static DataType make_primitive(PrimitiveKind kind);
  static DataType array_of(DataType element);
  static DataType map_of(DataType value);  // keys are texts
  static DataType nullable_of(DataType inner);
  static DataType reference_to(StableTypeId id);
  static DataType empty_tuple();

  // The element of an array, the inner type of a nullable, the value type of a map.
  const DataType& element() const;

  bool operator==(const DataType& other) const;
};

// One key of a record, in declaration order.
struct RecordField {
  std::string key;
  std::string description;
  bool optional = false;  // the key may be absent; independent of nullability
  DataType type;
  bool operator==(const RecordField&) const = default;
};

struct EnumerationVariant {
  std::string name;
  std::string description;
  VariantForm form = VariantForm::unit;
  std::vector<DataType> positional;  // positional: exactly one payload
  std::vector<RecordField> named;    // named: the variant's own keys
  bool operator==(const EnumerationVariant&) const = default;
};

// One registered type.
struct NamedType {
  std::string name;
  std::string description;  // lines joined by line feeds, each opening with one space; often empty
  StableTypeId id;
  std::string location_file;  // from the repository root
  int location_line = 0;
  DataType inner;
};

// The registry's type map: stable identifier -> placeholder (being built) or finished definition.
class TypeCollection {
 public:
  // True when `id` has an entry, finished or placeholder.
  bool contains(const StableTypeId& id) const;
  // The finished definition of `id`; null when absent or still a placeholder.
  const NamedType* find(const StableTypeId& id) const;
  // The finished definition named `name` (the first by identifier when names clash); null when none.
  const NamedType* find_by_name(std::string_view name) const;
  // Finished definitions ordered by name, then hash: the stable order of the generated files.
  std::vector<const NamedType*> definitions() const;
  std::size_t size() const { return entries_.size(); }
  // How many times a definition was built (stays at most one per identifier).
  std::size_t builds() const { return builds_; }

  // Inserts a placeholder for `id`; no effect when an entry exists.
  void insert_placeholder(const StableTypeId& id);
  // Stores the finished definition in place of its placeholder.
  void store(NamedType definition);

 private:
  std::map<StableTypeId, std::optional<NamedType>> entries_;
  std::size_t builds_ = 0;
};

// The data type of a value of the type described by `info`: primitives directly, lists as arrays,
// std::optional as nullable, maps by text key, and named types (records, enumerations, unions, named
// aliases, JsonValue) registered in `types` and returned as references. Never fails.
DataType register_type(const TypeInfo& info, TypeCollection& types);

// Registers the built-in `JsonValue` (any JSON value) and returns its reference.
DataType register_json_value(TypeCollection& types);

// The registration form of one declared record field: its key, description, optional flag and type.
RecordField register_field(const FieldDescriptor& field, TypeCollection& types);

// Registers T and returns the reference (or, for unnamed types, the data type itself).
template <class T>
DataType register_type_of(TypeCollection& types) {
  return register_type(JsonCodec<T>::type_info(), types);
}

// Command descriptions as the command registry builds them and the bindings generator consumes them.
struct CommandArgument {
  std::string name;  // the declared parameter name, snake_case
  DataType type;
};

struct CommandResult {
  enum class Form : std::uint8_t { none, plain, result_or_error };
  Form form = Form::none;
  DataType ok;     // plain: the value; result_or_error: the success type (the empty tuple for nothing)
  DataType error;  // result_or_error: the failure type

  static CommandResult nothing() { return {}; }
  static CommandResult plain(DataType value) { return {Form::plain, std::move(value), {}}; }
  static CommandResult fallible(DataType ok_type, DataType error_type) {
    return {Form::result_or_error, std::move(ok_type), std::move(error_type)};
  }
};

struct CommandDescription {
  std::string_view name;  // snake_case, as the front end invokes it
  bool asynchronous = true;
  std::string_view docs;  // lines joined by line feeds, each keeping its leading space; may be empty
  std::optional<std::string_view> deprecated;  // always absent
  std::vector<CommandArgument> args;
  CommandResult result;
};

}  // namespace veltra::base
