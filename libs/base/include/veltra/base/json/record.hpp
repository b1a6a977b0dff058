// Record descriptors: each record, enumeration of texts and tagged union that crosses a JSON boundary
// is declared once, next to its type, and its JSON reader, its JSON writer and the data that the
// front-end type registration needs all come from that one declaration.
//
// Declaring a record (in the record's own namespace, found by argument-dependent lookup):
//
//   struct AppPreferences {
//     std::string theme;
//     std::optional<std::string> quick_pane_shortcut;
//     std::optional<std::string> language;
//   };
//   constexpr auto describe_type(std::type_identity<AppPreferences>) {
//     using namespace veltra::base;
//     return record<AppPreferences>("AppPreferences").fields(
//         required_field("theme", &AppPreferences::theme),
//         optional_field("quick_pane_shortcut", &AppPreferences::quick_pane_shortcut),
//         optional_field("language", &AppPreferences::language));
//   }
//
// Fields are listed in declaration order, which is the order of the array form and of the writer.
//   required_field   absent key: "missing field"; null only where the member type accepts it
//   optional_field   absent key or null: absent (member is std::optional<T> or a JSON value)
//   defaulted_field  absent key: the member keeps the value that the record's default constructor
//                    gives it (its default member initialiser); null is an error unless the member is
//                    a std::optional (then absent, null and a missing array element all give absent)
// Field modifiers: .alias("text") accepts another key when reading; .write(WriteRule::...) chooses
// when the writer leaves the key out; .usize() names the integer "usize" in error texts; .doc("...")
// gives the description that the front end sees; .exported_as("f64") registers the field's number with
// another number type for the front end (an i64 that SQLite keeps, shown as f64 or i32). Record
// modifiers: .reject_unknown_keys(), .read_rules(strict_read_rules), .doc("..."), .registered_as("Name")
// (the front end's name when it differs from the name in error texts). Enumerations of texts are
// declared with enumeration<E>("Name").variants({{E::a, "a"}, ...}); tagged unions, a struct holding one
// std::variant of records (std::monostate for a variant without content), with internally_tagged(...)
// or adjacently_tagged(...), and .variant_docs({...}) for the variants' descriptions.
//
// Value types understood by the engine: std::string, bool, the integer types, float, double,
// std::optional<T>, std::vector<T>, std::map<std::string, T>, nlohmann::json (any JSON value), and the
// declared records, enumerations and unions.
//
// Registration data. A generator walks the descriptors without knowing the C++ types:
//   const RecordDescriptor& d = record_descriptor<T>();       // name, description, location
//   for (const FieldDescriptor& f : d.fields) {               // declaration order
//     f.key; f.aliases(); f.presence; f.write_rule; f.description;
//     const TypeInfo& t = f.type();  // kind; number_name ("i32", "f64"; f.number_name overrides);
//                                    // element() for lists, optionals and map values; record(),
//                                    // enumeration() or tagged_union() for named types
//   }
// Named types are reached through function pointers, so a record that contains itself (a tree node
// with a list of children) is described without a cycle in the data.
//
// Invariants: descriptors are constant data built at compile time; reading never throws and never
// returns a partly read record; a record has at most 64 fields.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "veltra/base/json/json_pull_reader.hpp"
#include "veltra/base/json/json_writer.hpp"

namespace veltra::base {

// A field that holds any JSON value, null included, kept as it is.
using JsonValue = nlohmann::json;

enum class Presence : std::uint8_t { required, optional, defaulted };
// When the writer leaves a field's key out: never, when the value is absent (std::nullopt or JSON
// null), or when it is absent or empty (an empty list, map or text).
enum class WriteRule : std::uint8_t { always, omit_if_absent, omit_if_empty };
enum class UnknownKeys : std::uint8_t { skip, reject };
enum class UnionTagging : std::uint8_t { internal, adjacent };
enum class ValueKind : std::uint8_t {
  string, boolean, integer, floating, list, map, optional, record, enumeration, tagged_union, json_value
};

struct RecordDescriptor;
struct EnumDescriptor;
struct UnionDescriptor;

// Where a declaration stands in the source, captured at the call of record(), enumeration() and the
// union builders. (The compiler builtins are used rather than std::source_location, which some
// toolchains used on this code base lack or mishandle inside constant data.)
struct DefinitionLocation {
  std::string_view file;
  int line = 0;
};

// A named type that is not a record, enumeration or union (a plain array of bytes under its own name):
// its codec's TypeInfo points here and the registration defines it under `name`.
struct AliasDescriptor {
  std::string_view name;
  std::string_view description;
  DefinitionLocation location;
};

// The shape of one value type, for the type registration.
struct TypeInfo {
  ValueKind kind = ValueKind::json_value;
  std::string_view number_name;                    // integer and floating kinds: "u8" ... "i64", "f32", "f64"
  const TypeInfo& (*element)() = nullptr;          // list and optional: the element; map: the value
  const RecordDescriptor& (*record)() = nullptr;   // record kind
  const EnumDescriptor& (*enumeration)() = nullptr;
  const UnionDescriptor& (*tagged_union)() = nullptr;
  const AliasDescriptor* alias = nullptr;          // a named type standing for this shape (a byte payload)
};

// One field of a record, type-erased: what the registration reads and what the engine calls.
struct FieldDescriptor {
  std::string_view key;  // the writer's key
  std::array<std::string_view, 2> alias_keys{};
  std::size_t alias_count = 0;
  Presence presence = Presence::required;
  WriteRule write_rule = WriteRule::always;
  std::string_view number_name;  // replaces the integer type's name in error texts when not empty
  std::string_view exported_number;  // the number type the front end sees ("f64", "i32") when not empty
  std::string_view description;
  const TypeInfo& (*type)() = nullptr;
  bool (*read_text)(JsonTextReader&, void* record) = nullptr;
  bool (*read_value)(JsonValueReader&, const nlohmann::json&, void* record) = nullptr;
  void (*set_absent)(void* record) = nullptr;       // optional fields
  bool (*omitted)(const void* record) = nullptr;    // null when the key is always written
  void (*write)(JsonWriter&, const void* record) = nullptr;

  // Further keys accepted for this field when reading.
  constexpr std::span<const std::string_view> aliases() const { return {alias_keys.data(), alias_count}; }
};

struct RecordDescriptor {
  std::string_view name;
  std::span<const FieldDescriptor> fields;
  UnknownKeys unknown_keys = UnknownKeys::skip;
  ReadRules rules;
  std::string_view description;
  DefinitionLocation location;  // where the declaration stands
  std::string_view registered_name;  // the front end's name when it differs from `name`
};

struct EnumDescriptor {
  std::string_view name;
  std::span<const std::string_view> texts;  // variant texts in declaration order
  std::string_view description;
  DefinitionLocation location;
};

struct UnionVariant {
  std::string_view name;
  const TypeInfo& (*type)() = nullptr;  // null for a variant without content
  std::string_view description;
};

struct UnionDescriptor {
  std::string_view name;
  UnionTagging tagging = UnionTagging::internal;
  std::string_view tag_key;
  std::string_view content_key;  // adjacent tagging only
  std::span<const UnionVariant> variants;
  std::string_view description;
  DefinitionLocation location;
};

namespace json_detail {

constexpr TypeInfo make_type(ValueKind kind, std::string_view number_name = {}) {
  TypeInfo t;
  t.kind = kind;
  t.number_name = number_name;
  return t;
}
constexpr TypeInfo make_element_type(ValueKind kind, const TypeInfo& (*element)()) {
  TypeInfo t = make_type(kind);
  t.element = element;
  return t;
}
constexpr TypeInfo make_record_type(ValueKind kind, const RecordDescriptor& (*record)()) {
  TypeInfo t = make_type(kind);
  t.record = record;
  return t;
}
constexpr TypeInfo make_enumeration_type(ValueKind kind, const EnumDescriptor& (*enumeration)()) {
  TypeInfo t = make_type(kind);
  t.enumeration = enumeration;
  return t;
}
constexpr TypeInfo make_tagged_union_type(ValueKind kind, const UnionDescriptor& (*tagged_union)()) {
  TypeInfo t = make_type(kind);
  t.tagged_union = tagged_union;
  return t;
}

}  // namespace json_detail

// ---------------------------------------------------------------------------------------------------
// Declarations

template <class R, class M>
struct FieldDeclaration {
  using record_type = R;
  using member_type = M;

  std::string_view key;
  M R::*member = nullptr;
  Presence presence = Presence::required;
  WriteRule write_rule = WriteRule::always;
  std::array<std::string_view, 2> aliases{};
  std::size_t alias_count = 0;
  std::string_view number_name;
  std::string_view exported_number;
  std::string_view description;

  // Accepts `other` for this field when reading; the writer keeps `key`. At most two aliases.
  constexpr FieldDeclaration alias(std::string_view other) const {
    FieldDeclaration f = *this;
    f.aliases.at(f.alias_count++) = other;
    return f;
  }
  constexpr FieldDeclaration write(WriteRule rule) const {
    FieldDeclaration f = *this;
    f.write_rule = rule;
    return f;
  }
  // The field is a size: its error texts name the type "usize".
  constexpr FieldDeclaration usize() const {
    FieldDeclaration f = *this;
    f.number_name = "usize";
    return f;
  }
  constexpr FieldDeclaration doc(std::string_view text) const {
    FieldDeclaration f = *this;
    f.description = text;
    return f;
  }
  // The front end sees the field's number as `number` ("f64", "i32", ...) instead of the member's type.
  constexpr FieldDeclaration exported_as(std::string_view number) const {
    FieldDeclaration f = *this;
    f.exported_number = number;
    return f;
  }
};

namespace json_detail {
template <class R, class M>
constexpr FieldDeclaration<R, M> field_declaration_of(std::string_view key, M R::*member, Presence presence) {
  FieldDeclaration<R, M> f{};
  f.key = key;
  f.member = member;
  f.presence = presence;
  return f;
}
}  // namespace json_detail

template <class R, class M>
constexpr FieldDeclaration<R, M> required_field(std::string_view key, M R::*member) {
  return json_detail::field_declaration_of(key, member, Presence::required);
}
template <class R, class M>
constexpr FieldDeclaration<R, M> optional_field(std::string_view key, M R::*member) {
  return json_detail::field_declaration_of(key, member, Presence::optional);
}
template <class R, class M>
constexpr FieldDeclaration<R, M> defaulted_field(std::string_view key, M R::*member) {
  return json_detail::field_declaration_of(key, member, Presence::defaulted);
}

template <class R, class... Fields>
struct RecordDeclaration {
  std::string_view name;
  std::tuple<Fields...> fields;
  UnknownKeys unknown_keys = UnknownKeys::skip;
  ReadRules rules = shared_read_rules;
  std::string_view description;
  DefinitionLocation location;
  std::string_view registered_name;

  // The first unknown key fails the read with "unknown field `<key>`, expected <keys>".
  constexpr RecordDeclaration reject_unknown_keys() const {
    RecordDeclaration d = *this;
    d.unknown_keys = UnknownKeys::reject;
    return d;
  }
  constexpr RecordDeclaration read_rules(ReadRules chosen) const {
    RecordDeclaration d = *this;
    d.rules = chosen;
    return d;
  }
  constexpr RecordDeclaration doc(std::string_view text) const {
    RecordDeclaration d = *this;
    d.description = text;
    return d;
  }
  // The name under which the front end knows the record, when its error-text name is shared.
  constexpr RecordDeclaration registered_as(std::string_view front_end_name) const {
    RecordDeclaration d = *this;
    d.registered_name = front_end_name;
    return d;
  }
};

template <class R>
struct RecordStart {
  std::string_view name;
  DefinitionLocation location;

  template <class... Fields>
  constexpr RecordDeclaration<R, Fields...> fields(Fields... list) const {
    static_assert((std::is_same_v<typename Fields::record_type, R> && ...),
                  "every field must be a member of the record being declared");
    static_assert(sizeof...(Fields) <= 64, "a record has at most 64 fields");
    RecordDeclaration<R, Fields...> d{};
    d.name = name;
    d.fields = std::tuple<Fields...>(list...);
    d.location = location;
    return d;
  }
};

// Starts the declaration of record R under its type name.
template <class R>
constexpr RecordStart<R> record(std::string_view name, const char* file = __builtin_FILE(),
                                int line = __builtin_LINE()) {
  return {name, DefinitionLocation{file, line}};
}

template <class E>
struct EnumVariant {
  E value;
  std::string_view text;
};

template <class E, std::size_t N>
struct EnumDeclaration {
  std::string_view name;
  std::array<E, N> values;
  std::array<std::string_view, N> texts;
  std::string_view description;
  DefinitionLocation location;

  constexpr EnumDeclaration doc(std::string_view text) const {
    EnumDeclaration d = *this;
    d.description = text;
    return d;
  }
};

template <class E>
struct EnumStart {
  std::string_view name;
  DefinitionLocation location;

  template <std::size_t N>
  constexpr EnumDeclaration<E, N> variants(const EnumVariant<E> (&list)[N]) const {
    EnumDeclaration<E, N> d{};
    d.name = name;
    d.location = location;
    for (std::size_t i = 0; i < N; ++i) {
      d.values[i] = list[i].value;
      d.texts[i] = list[i].text;
    }
    return d;
  }
};

// Starts the declaration of an enumeration of texts.
template <class E>
constexpr EnumStart<E> enumeration(std::string_view name, const char* file = __builtin_FILE(),
                                   int line = __builtin_LINE()) {
  return {name, DefinitionLocation{file, line}};
}

template <class U, class V, std::size_t N>
struct UnionDeclaration {
  std::string_view name;
  V U::*member = nullptr;
  UnionTagging tagging = UnionTagging::internal;
  std::string_view tag_key;
  std::string_view content_key;
  std::array<std::string_view, N> names;
  std::array<std::string_view, N> variant_descriptions{};
  std::string_view description;
  DefinitionLocation location;

  constexpr UnionDeclaration doc(std::string_view text) const {
    UnionDeclaration d = *this;
    d.description = text;
    return d;
  }
  // The variants' descriptions, in the order of `names`.
  constexpr UnionDeclaration variant_docs(const std::array<std::string_view, N>& texts) const {
    UnionDeclaration d = *this;
    d.variant_descriptions = texts;
    return d;
  }
};

// A union written as one object: the tag key holding the variant's name beside the variant record's
// own keys. `names` gives the variant names in the order of the std::variant's alternatives.
template <class U, class... Alternatives>
constexpr UnionDeclaration<U, std::variant<Alternatives...>, sizeof...(Alternatives)> internally_tagged(
    std::string_view name, std::variant<Alternatives...> U::*member, std::string_view tag_key,
    const std::array<std::string_view, sizeof...(Alternatives)>& names,
    const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  UnionDeclaration<U, std::variant<Alternatives...>, sizeof...(Alternatives)> d{};
  d.name = name;
  d.member = member;
  d.tagging = UnionTagging::internal;
  d.tag_key = tag_key;
  d.names = names;
  d.location = DefinitionLocation{file, line};
  return d;
}

// A union written as {"<tag>": name, "<content>": value}; a variant without content (std::monostate)
// leaves the content key out.
template <class U, class... Alternatives>
constexpr UnionDeclaration<U, std::variant<Alternatives...>, sizeof...(Alternatives)> adjacently_tagged(
    std::string_view name, std::variant<Alternatives...> U::*member, std::string_view tag_key,
    std::string_view content_key, const std::array<std::string_view, sizeof...(Alternatives)>& names,
    const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  UnionDeclaration<U, std::variant<Alternatives...>, sizeof...(Alternatives)> d{};
  d.name = name;
  d.member = member;
  d.tagging = UnionTagging::adjacent;
  d.tag_key = tag_key;
  d.content_key = content_key;
  d.names = names;
  d.location = DefinitionLocation{file, line};
  return d;
}

// ---------------------------------------------------------------------------------------------------
// Codecs: one per value type, with the same three operations.
//   read_text(JsonTextReader&, T&)              reads the value at the reader's position
//   read_value(JsonValueReader&, const json&, T&)
//   write(JsonWriter&, const T&)
//   type_info()                                  the shape for the registration

template <class T>
struct JsonCodec;

namespace json_detail {

template <class T>
struct is_record_declaration : std::false_type {};
template <class R, class... F>
struct is_record_declaration<RecordDeclaration<R, F...>> : std::true_type {};
template <class T>
struct is_enum_declaration : std::false_type {};
template <class E, std::size_t N>
struct is_enum_declaration<EnumDeclaration<E, N>> : std::true_type {};
template <class T>
struct is_union_declaration : std::false_type {};
template <class U, class V, std::size_t N>
struct is_union_declaration<UnionDeclaration<U, V, N>> : std::true_type {};

template <class T>
concept Described = requires { describe_type(std::type_identity<T>{}); };
template <class T>
using declaration_of = std::remove_cvref_t<decltype(describe_type(std::type_identity<T>{}))>;

}  // namespace json_detail

template <class T>
concept DescribedRecord =
    json_detail::Described<T> && json_detail::is_record_declaration<json_detail::declaration_of<T>>::value;
template <class T>
concept DescribedEnumeration =
    json_detail::Described<T> && json_detail::is_enum_declaration<json_detail::declaration_of<T>>::value;
template <class T>
concept DescribedUnion =
    json_detail::Described<T> && json_detail::is_union_declaration<json_detail::declaration_of<T>>::value;

namespace json_detail {

template <class T>
inline constexpr auto declaration = describe_type(std::type_identity<T>{});

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class T>
constexpr bool is_absent(const T& value) {
  if constexpr (is_optional<T>::value) {
    return !value.has_value();
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    return value.is_null();
  } else {
    return false;
  }
}

template <class T>
constexpr bool is_empty_value(const T& value) {
  if constexpr (is_optional<T>::value) {
    return !value.has_value() || is_empty_value(*value);
  } else if constexpr (std::is_same_v<T, nlohmann::json>) {
    return value.is_null() || ((value.is_array() || value.is_object() || value.is_string()) && value.empty());
  } else {
    return value.empty();
  }
}

// The engine's record, enumeration and union algorithms (record.cpp).
bool read_record_text(JsonTextReader& reader, const RecordDescriptor& d, void* record,
                      const std::string_view* skip_key = nullptr);
bool read_record_value(JsonValueReader& reader, const nlohmann::json& value, const RecordDescriptor& d,
                       void* record, const std::string_view* skip_key = nullptr);
void write_record_fields(JsonWriter& writer, const RecordDescriptor& d, const void* record);
bool read_enum_text(JsonTextReader& reader, const EnumDescriptor& d, std::size_t& index);
bool read_enum_value(JsonValueReader& reader, const nlohmann::json& value, const EnumDescriptor& d,
                     std::size_t& index);

// Where a tagged union's object stands in text input, found by a first pass over it.
struct TaggedObject {
  std::size_t variant = 0;
  std::size_t start = 0;    // offset of '{'
  std::size_t end = 0;      // offset after '}'
  bool has_content = false;
  std::size_t content = 0;  // offset of the content value (adjacent tagging)
};
bool scan_tagged_object_text(JsonTextReader& reader, const UnionDescriptor& d, TaggedObject& out);
bool find_tagged_variant_value(JsonValueReader& reader, const nlohmann::json& value, const UnionDescriptor& d,
                               std::size_t& variant, const nlohmann::json*& content);
// "missing field `<key>`" for an adjacently tagged variant that needs content and has none.
bool fail_missing_content(JsonTextReader& reader, const UnionDescriptor& d);
bool fail_missing_content(JsonValueReader& reader, const UnionDescriptor& d);

template <class I>
constexpr std::string_view integer_name() {
  if constexpr (std::is_signed_v<I>) {
    if constexpr (sizeof(I) == 1) return "i8";
    else if constexpr (sizeof(I) == 2) return "i16";
    else if constexpr (sizeof(I) == 4) return "i32";
    else return "i64";
  } else {
    if constexpr (sizeof(I) == 1) return "u8";
    else if constexpr (sizeof(I) == 2) return "u16";
    else if constexpr (sizeof(I) == 4) return "u32";
    else return "u64";
  }
}

// "invalid type: floating point `1.0`, expected u32" or "invalid value: integer `-1`, expected u32".
std::string integer_mismatch_message(const JsonNumber& number, std::string_view name);

// Stores `number` in `out` when it is an integer within I's range.
template <class I>
bool integer_fits(const JsonNumber& number, I& out) {
  switch (number.kind) {
    case JsonNumber::Kind::unsigned_integer:
      if (number.u > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return false;
      out = static_cast<I>(number.u);
      return true;
    case JsonNumber::Kind::signed_integer:
      if constexpr (std::is_signed_v<I>) {
        if (number.i < static_cast<std::int64_t>(std::numeric_limits<I>::min()) ||
            number.i > static_cast<std::int64_t>(std::numeric_limits<I>::max())) {
          return false;
        }
        out = static_cast<I>(number.i);
        return true;
      } else {
        if (number.i < 0) return false;
        if (static_cast<std::uint64_t>(number.i) > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return false;
        out = static_cast<I>(number.i);
        return true;
      }
    case JsonNumber::Kind::floating: return false;
  }
  return false;
}

// The number a parsed value holds, when it is one.
bool number_of(const nlohmann::json& value, JsonNumber& out);

// A double rounded to the nearest float; beyond the float range an infinity.
float narrow_to_float(double value);

}  // namespace json_detail

template <>
struct JsonCodec<std::string> {
  static const TypeInfo& type_info() {
    static constexpr TypeInfo info = json_detail::make_type(ValueKind::string);
    return info;
  }
  static bool read_text(JsonTextReader& r, std::string& out) {
    if (r.peek() == '"') return r.read_string(out);
    return r.fail_invalid_type("a string");
  }
  static bool read_value(JsonValueReader& r, const nlohmann::json& v, std::string& out) {
    if (!v.is_string()) return r.fail_invalid_type(v, "a string");
    out = v.get_ref<const std::string&>();
    return true;
  }
  static void write(JsonWriter& w, const std::string& v) { w.string(v); }
};

template <>
struct JsonCodec<bool> {
  static const TypeInfo& type_info() {
    static constexpr TypeInfo info = json_detail::make_type(ValueKind::boolean);
    return info;
  }
  static bool read_text(JsonTextReader& r, bool& out) {
    const int c = r.peek();
    if (c == 't') {
      out = true;
      return r.read_literal("true");
    }
    if (c == 'f') {
      out = false;
      return r.read_literal("false");
    }
    return r.fail_invalid_type("a boolean");
  }
  static bool read_value(JsonValueReader& r, const nlohmann::json& v, bool& out) {
    if (!v.is_boolean()) return r.fail_invalid_type(v, "a boolean");
    out = v.get<bool>();
    return true;
  }
  static void write(JsonWriter& w, bool v) { w.boolean(v); }
};

template <class I>
  requires(std::integral<I> && !std::same_as<I, bool> && !std::same_as<I, char>)
struct JsonCodec<I> {
  static const TypeInfo& type_info() {
    static constexpr TypeInfo info = json_detail::make_type(ValueKind::integer, json_detail::integer_name<I>());
    return info;
  }
  static std::string_view name(std::string_view override_name) {
    return override_name.empty() ? json_detail::integer_name<I>() : override_name;
  }
  static bool read_text(JsonTextReader& r, I& out) {
    const int c = r.peek();
    if (c != '-' && (c < '0' || c > '9')) return r.fail_invalid_type(name(r.number_name));
    JsonNumber number;
    if (!r.read_number(number)) return false;
    if (json_detail::integer_fits(number, out)) return true;
    return r.fail_here(json_detail::integer_mismatch_message(number, name(r.number_name)));
  }
  static bool read_value(JsonValueReader& r, const nlohmann::json& v, I& out) {
    JsonNumber number;
    if (!json_detail::number_of(v, number)) return r.fail_invalid_type(v, name(r.number_name));
    if (json_detail::integer_fits(number, out)) return true;
    return r.fail(json_detail::integer_mismatch_message(number, name(r.number_name)));
  }
  static void write(JsonWriter& w, I v) {
    if constexpr (std::is_signed_v<I>) {
      w.integer(static_cast<std::int64_t>(v));
    } else {
      w.integer(static_cast<std::uint64_t>(v));
    }
  }
};

template <class F>
  requires(std::same_as<F, double> || std::same_as<F, float>)
struct JsonCodec<F> {
  static constexpr std::string_view number_name = std::is_same_v<F, double> ? "f64" : "f32";
  static const TypeInfo& type_info() {
    static constexpr TypeInfo info = json_detail::make_type(ValueKind::floating, number_name);
    return info;
  }
  static F from_number(const JsonNumber& number) {
    double d = number.f;
    if (number.kind == JsonNumber::Kind::unsigned_integer) d = static_cast<double>(number.u);
    if (number.kind == JsonNumber::Kind::signed_integer) d = static_cast<double>(number.i);
    if constexpr (std::is_same_v<F, float>) {
      // Integers go straight to float so that they round once.
      if (number.kind == JsonNumber::Kind::unsigned_integer) return static_cast<float>(number.u);
      if (number.kind == JsonNumber::Kind::signed_integer) return static_cast<float>(number.i);
      return json_detail::narrow_to_float(d);
    } else {
      return d;
    }
  }
  static bool read_text(JsonTextReader& r, F& out) {
    const int c = r.peek();
    if (c != '-' && (c < '0' || c > '9')) return r.fail_invalid_type(number_name);
    JsonNumber number;
    if (!r.read_number(number)) return false;
    out = from_number(number);
    return true;
  }
  static bool read_value(JsonValueReader& r, const nlohmann::json& v, F& out) {
    JsonNumber number;
    if (!json_detail::number_of(v, number)) return r.fail_invalid_type(v, number_name);
    out = from_number(number);
    return true;
  }
  static void write(JsonWriter& w, F v) { w.number(v); }
};

template <>
struct JsonCodec<nlohmann::json> {
  static const TypeInfo& type_info() {
    static constexpr TypeInfo info = json_detail::make_type(ValueKind::json_value);
    return info;
  }
  static bool read_text(JsonTextReader& r, nlohmann::json& out) { return r.read_value(out); }
  static bool read_value(JsonValueReader&, const nlohmann::json& v, nlohmann::json& out) {
    out = v;
    return true;
  }
  static void write(JsonWriter& w, const nlohmann::json& v) { w.value(v); }
};

template <class T>
struct JsonCodec<std::optional<T>> {
  static const TypeInfo& type_info() {
    static constexpr TypeInfo info = json_detail::make_element_type(ValueKind::optional, &JsonCodec<T>::type_info);
    return info;
  }
  static bool read_text(JsonTextReader& r, std::optional<T>& out) {
    if (r.peek() == 'n') {
      out.reset();
      return r.read_literal("null");
    }
    return JsonCodec<T>::read_text(r, out.emplace());
  }
  static bool read_value(JsonValueReader& r, const nlohmann::json& v, std::optional<T>& out) {
    if (v.is_null()) {
      out.reset();
      return true;
    }
    return JsonCodec<T>::read_value(r, v, out.emplace());
  }
  static void write(JsonWriter& w, const std::optional<T>& v) {
    if (v) {
      JsonCodec<T>::write(w, *v);
    } else {
      w.null();
    }
  }
};

template <class T>
struct JsonCodec<std::vector<T>> {
  static const TypeInfo& type_info() {
    static constexpr TypeInfo info = json_detail::make_element_type(ValueKind::list, &JsonCodec<T>::type_info);
    return info;
  }
  static bool read_element_text(JsonTextReader& r, std::vector<T>& out) {
    if constexpr (std::is_same_v<T, bool>) {
      bool element = false;
      if (!JsonCodec<bool>::read_text(r, element)) return false;
      out.push_back(element);
      return true;
    } else {
      return JsonCodec<T>::read_text(r, out.emplace_back());
    }
  }
  static bool read_text(JsonTextReader& r, std::vector<T>& out) {
    if (r.peek() != '[') return r.fail_invalid_type("a sequence");
    if (!r.enter()) return false;
    r.advance();
    out.clear();
    bool first = true;
    bool more = false;
    for (;;) {
      if (!r.next_element(first, more)) return false;
      if (!more) break;
      if (!read_element_text(r, out)) return false;
    }
    r.advance();
    r.leave();
    return true;
  }
  static bool read_value(JsonValueReader& r, const nlohmann::json& v, std::vector<T>& out) {
    if (!v.is_array()) return r.fail_invalid_type(v, "a sequence");
    if (!r.enter()) return false;
    out.clear();
    out.reserve(v.size());
    for (const nlohmann::json& element : v) {
      T item{};
      if (!JsonCodec<T>::read_value(r, element, item)) return false;
      out.push_back(std::move(item));
    }
    r.leave();
    return true;
  }
  static void write(JsonWriter& w, const std::vector<T>& v) {
    w.begin_array();
    for (const auto& element : v) JsonCodec<T>::write(w, element);
    w.end_array();
  }
};

template <class T>
struct JsonCodec<std::map<std::string, T>> {
  static const TypeInfo& type_info() {
    static constexpr TypeInfo info = json_detail::make_element_type(ValueKind::map, &JsonCodec<T>::type_info);
    return info;
  }
  static bool read_text(JsonTextReader& r, std::map<std::string, T>& out) {
    if (r.peek() != '{') return r.fail_invalid_type("a map");
    if (!r.enter()) return false;
    r.advance();
    out.clear();
    bool first = true;
    bool more = false;
    for (;;) {
      if (!r.next_entry(first, more)) return false;
      if (!more) break;
      std::string key;
      T item{};
      if (!r.read_string(key) || !r.read_colon() || !JsonCodec<T>::read_text(r, item)) return false;
      out.insert_or_assign(std::move(key), std::move(item));  // a repeated key replaces the earlier value
    }
    r.advance();
    r.leave();
    return true;
  }
  static bool read_value(JsonValueReader& r, const nlohmann::json& v, std::map<std::string, T>& out) {
    if (!v.is_object()) return r.fail_invalid_type(v, "a map");
    if (!r.enter()) return false;
    out.clear();
    for (const auto& [key, element] : v.items()) {
      T item{};
      if (!JsonCodec<T>::read_value(r, element, item)) return false;
      out.insert_or_assign(key, std::move(item));
    }
    r.leave();
    return true;
  }
  static void write(JsonWriter& w, const std::map<std::string, T>& v) {
    w.begin_object();
    for (const auto& [key, element] : v) {
      w.key(key);
      JsonCodec<T>::write(w, element);
    }
    w.end_object();
  }
};

// --- Records ---------------------------------------------------------------------------------------

namespace json_detail {

template <class R, std::size_t I>
constexpr const auto& field_declaration() {
  return std::get<I>(declaration<R>.fields);
}

template <class R, std::size_t I>
using field_member_t = typename std::remove_cvref_t<decltype(field_declaration<R, I>())>::member_type;

template <class R, std::size_t I>
bool read_field_text(JsonTextReader& r, void* record) {
  constexpr const auto& f = field_declaration<R, I>();
  r.number_name = f.number_name;
  const bool ok = JsonCodec<field_member_t<R, I>>::read_text(r, static_cast<R*>(record)->*(f.member));
  r.number_name = {};
  return ok;
}

template <class R, std::size_t I>
bool read_field_value(JsonValueReader& r, const nlohmann::json& v, void* record) {
  constexpr const auto& f = field_declaration<R, I>();
  r.number_name = f.number_name;
  const bool ok = JsonCodec<field_member_t<R, I>>::read_value(r, v, static_cast<R*>(record)->*(f.member));
  r.number_name = {};
  return ok;
}

template <class R, std::size_t I>
void set_field_absent(void* record) {
  constexpr const auto& f = field_declaration<R, I>();
  using M = field_member_t<R, I>;
  if constexpr (is_optional<M>::value) {
    (static_cast<R*>(record)->*(f.member)).reset();
  } else if constexpr (std::is_same_v<M, nlohmann::json>) {
    static_cast<R*>(record)->*(f.member) = nullptr;
  }
}

template <class R, std::size_t I>
bool field_omitted(const void* record) {
  constexpr const auto& f = field_declaration<R, I>();
  using M = field_member_t<R, I>;
  const M& member = static_cast<const R*>(record)->*(f.member);
  if constexpr (f.write_rule == WriteRule::omit_if_absent) {
    static_assert(is_optional<M>::value || std::is_same_v<M, nlohmann::json>,
                  "omit_if_absent needs a std::optional or JSON value member");
    return is_absent(member);
  } else if constexpr (f.write_rule == WriteRule::omit_if_empty) {
    return is_empty_value(member);
  } else {
    return false;
  }
}

template <class R, std::size_t I>
void write_field(JsonWriter& w, const void* record) {
  constexpr const auto& f = field_declaration<R, I>();
  JsonCodec<field_member_t<R, I>>::write(w, static_cast<const R*>(record)->*(f.member));
}

template <class R, std::size_t I>
constexpr FieldDescriptor make_field_descriptor() {
  constexpr const auto& f = field_declaration<R, I>();
  using M = field_member_t<R, I>;
  static_assert(f.presence != Presence::optional || is_optional<M>::value || std::is_same_v<M, nlohmann::json>,
                "an optional field needs a std::optional or JSON value member");
  FieldDescriptor d{};
  d.key = f.key;
  d.alias_keys = f.aliases;
  d.alias_count = f.alias_count;
  d.presence = f.presence;
  d.write_rule = f.write_rule;
  d.number_name = f.number_name;
  d.exported_number = f.exported_number;
  d.description = f.description;
  d.type = &JsonCodec<M>::type_info;
  d.read_text = &read_field_text<R, I>;
  d.read_value = &read_field_value<R, I>;
  if (f.presence == Presence::optional) d.set_absent = &set_field_absent<R, I>;
  if (f.write_rule != WriteRule::always) d.omitted = &field_omitted<R, I>;
  d.write = &write_field<R, I>;
  return d;
}

template <class R, std::size_t... I>
constexpr std::array<FieldDescriptor, sizeof...(I)> make_field_descriptors(std::index_sequence<I...>) {
  return {make_field_descriptor<R, I>()...};
}

template <class R>
inline constexpr auto field_descriptors = make_field_descriptors<R>(
    std::make_index_sequence<std::tuple_size_v<decltype(declaration<R>.fields)>>{});

template <class R>
inline constexpr RecordDescriptor record_descriptor_value{
    .name = declaration<R>.name,
    .fields = std::span<const FieldDescriptor>(field_descriptors<R>),
    .unknown_keys = declaration<R>.unknown_keys,
    .rules = declaration<R>.rules,
    .description = declaration<R>.description,
    .location = declaration<R>.location,
    .registered_name = declaration<R>.registered_name,
};

template <class E>
inline constexpr EnumDescriptor enum_descriptor_value{
    .name = declaration<E>.name,
    .texts = std::span<const std::string_view>(declaration<E>.texts),
    .description = declaration<E>.description,
    .location = declaration<E>.location,
};

}  // namespace json_detail

// The descriptor of record R, for the engine and for the type registration.
template <DescribedRecord R>
const RecordDescriptor& record_descriptor() {
  return json_detail::record_descriptor_value<R>;
}

template <DescribedEnumeration E>
const EnumDescriptor& enum_descriptor() {
  return json_detail::enum_descriptor_value<E>;
}

template <DescribedRecord R>
struct JsonCodec<R> {
  static const TypeInfo& type_info() {
    static constexpr TypeInfo info = json_detail::make_record_type(ValueKind::record, &record_descriptor<R>);
    return info;
  }
  // `skip_key`, when given, is a key of the surrounding union that the record does not own.
  static bool read_text(JsonTextReader& r, R& out, const std::string_view* skip_key = nullptr) {
    out = R{};
    return json_detail::read_record_text(r, record_descriptor<R>(), &out, skip_key);
  }
  static bool read_value(JsonValueReader& r, const nlohmann::json& v, R& out,
                         const std::string_view* skip_key = nullptr) {
    out = R{};
    return json_detail::read_record_value(r, v, record_descriptor<R>(), &out, skip_key);
  }
  static void write_fields(JsonWriter& w, const R& v) { json_detail::write_record_fields(w, record_descriptor<R>(), &v); }
  static void write(JsonWriter& w, const R& v) {
    w.begin_object();
    write_fields(w, v);
    w.end_object();
  }
};

template <DescribedEnumeration E>
struct JsonCodec<E> {
  static const TypeInfo& type_info() {
    static constexpr TypeInfo info = json_detail::make_enumeration_type(ValueKind::enumeration, &enum_descriptor<E>);
    return info;
  }
  static bool read_text(JsonTextReader& r, E& out) {
    std::size_t index = 0;
    if (!json_detail::read_enum_text(r, enum_descriptor<E>(), index)) return false;
    out = json_detail::declaration<E>.values[index];
    return true;
  }
  static bool read_value(JsonValueReader& r, const nlohmann::json& v, E& out) {
    std::size_t index = 0;
    if (!json_detail::read_enum_value(r, v, enum_descriptor<E>(), index)) return false;
    out = json_detail::declaration<E>.values[index];
    return true;
  }
  static void write(JsonWriter& w, E v) {
    const auto& d = json_detail::declaration<E>;
    for (std::size_t i = 0; i < d.values.size(); ++i) {
      if (d.values[i] == v) return w.string(d.texts[i]);
    }
    w.null();  // a value outside the declared variants has no text
  }
};

// --- Tagged unions ---------------------------------------------------------------------------------

namespace json_detail {

using TypeInfoFunction = const TypeInfo& (*)();

template <class A>
constexpr TypeInfoFunction variant_type() {
  if constexpr (std::is_same_v<A, std::monostate>) {
    return nullptr;
  } else {
    static_assert(DescribedRecord<A>, "a union variant is a declared record or std::monostate");
    return &JsonCodec<A>::type_info;
  }
}

template <class U, class V>
struct UnionVariants;

template <class U, class... A>
struct UnionVariants<U, std::variant<A...>> {
  template <std::size_t... I>
  static constexpr std::array<UnionVariant, sizeof...(A)> make(std::index_sequence<I...>) {
    return {UnionVariant{declaration<U>.names[I], variant_type<A>(), declaration<U>.variant_descriptions[I]}...};
  }
  static constexpr std::array<UnionVariant, sizeof...(A)> value = make(std::index_sequence_for<A...>{});
};

template <class U>
using union_variant_t = std::remove_cvref_t<decltype(std::declval<U&>().*(declaration<U>.member))>;

template <class U>
inline constexpr UnionDescriptor union_descriptor_value{
    .name = declaration<U>.name,
    .tagging = declaration<U>.tagging,
    .tag_key = declaration<U>.tag_key,
    .content_key = declaration<U>.content_key,
    .variants = std::span<const UnionVariant>(UnionVariants<U, union_variant_t<U>>::value),
    .description = declaration<U>.description,
    .location = declaration<U>.location,
};

}  // namespace json_detail

template <DescribedUnion U>
const UnionDescriptor& union_descriptor() {
  return json_detail::union_descriptor_value<U>;
}

// Each declared type's descriptor is compiled once. The header that declares a type names it after
// its namespace with VELTRA_EXTERN_RECORD / VELTRA_EXTERN_ENUMERATION / VELTRA_EXTERN_UNION, and one
// source file of its module builds it with the matching VELTRA_INSTANTIATE_... line; every other
// translation unit then refers to the descriptor without building its field table (and the codecs of
// every type reachable from it). A type named in neither is built where it is used, as before.
#define VELTRA_EXTERN_RECORD(T) \
  extern template const ::veltra::base::RecordDescriptor& ::veltra::base::record_descriptor<T>();
#define VELTRA_INSTANTIATE_RECORD(T) \
  template const ::veltra::base::RecordDescriptor& ::veltra::base::record_descriptor<T>();
#define VELTRA_EXTERN_ENUMERATION(T) \
  extern template const ::veltra::base::EnumDescriptor& ::veltra::base::enum_descriptor<T>();
#define VELTRA_INSTANTIATE_ENUMERATION(T) \
  template const ::veltra::base::EnumDescriptor& ::veltra::base::enum_descriptor<T>();
#define VELTRA_EXTERN_UNION(T) \
  extern template const ::veltra::base::UnionDescriptor& ::veltra::base::union_descriptor<T>();
#define VELTRA_INSTANTIATE_UNION(T) \
  template const ::veltra::base::UnionDescriptor& ::veltra::base::union_descriptor<T>();

template <DescribedUnion U>
struct JsonCodec<U> {
  using Variant = json_detail::union_variant_t<U>;
  static constexpr std::size_t size = std::variant_size_v<Variant>;

  static const TypeInfo& type_info() {
    static constexpr TypeInfo info = json_detail::make_tagged_union_type(ValueKind::tagged_union, &union_descriptor<U>);
    return info;
  }

  template <std::size_t I>
  static bool read_alternative_text(JsonTextReader& r, Variant& out, const json_detail::TaggedObject& object) {
    using A = std::variant_alternative_t<I, Variant>;
    const UnionDescriptor& d = union_descriptor<U>();
    A& alternative = out.template emplace<I>();
    if constexpr (std::is_same_v<A, std::monostate>) {
      if (d.tagging == UnionTagging::adjacent && object.has_content) {
        // A variant without content accepts only null there.
        r.seek(object.content);
        if (r.peek() != 'n') return r.fail_invalid_type("unit");
        if (!r.read_literal("null")) return false;
      }
      r.seek(object.end);
      return true;
    } else {
      if (d.tagging == UnionTagging::internal) {
        r.seek(object.start);
        return JsonCodec<A>::read_text(r, alternative, &d.tag_key);
      }
      if (!object.has_content) return json_detail::fail_missing_content(r, d);
      // The content sits one level inside the union's object.
      r.seek(object.start);
      if (!r.enter()) return false;
      r.seek(object.content);
      if (!JsonCodec<A>::read_text(r, alternative)) return false;
      r.leave();
      r.seek(object.end);
      return true;
    }
  }

  template <std::size_t I>
  static bool read_alternative_value(JsonValueReader& r, const nlohmann::json& v, const nlohmann::json* content,
                                     Variant& out) {
    using A = std::variant_alternative_t<I, Variant>;
    const UnionDescriptor& d = union_descriptor<U>();
    A& alternative = out.template emplace<I>();
    if constexpr (std::is_same_v<A, std::monostate>) {
      if (d.tagging == UnionTagging::adjacent && content != nullptr && !content->is_null()) {
        return r.fail_invalid_type(*content, "unit");
      }
      return true;
    } else {
      if (d.tagging == UnionTagging::internal) return JsonCodec<A>::read_value(r, v, alternative, &d.tag_key);
      if (content == nullptr) return json_detail::fail_missing_content(r, d);
      if (!r.enter()) return false;
      const bool ok = JsonCodec<A>::read_value(r, *content, alternative);
      r.leave();
      return ok;
    }
  }

  static bool read_text(JsonTextReader& r, U& out) {
    json_detail::TaggedObject object;
    if (!json_detail::scan_tagged_object_text(r, union_descriptor<U>(), object)) return false;
    Variant& variant = out.*(json_detail::declaration<U>.member);
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      bool ok = false;
      ((object.variant == I ? (ok = read_alternative_text<I>(r, variant, object), true) : false) || ...);
      return ok;
    }(std::make_index_sequence<size>{});
  }

  static bool read_value(JsonValueReader& r, const nlohmann::json& v, U& out) {
    std::size_t index = 0;
    const nlohmann::json* content = nullptr;
    if (!json_detail::find_tagged_variant_value(r, v, union_descriptor<U>(), index, content)) return false;
    Variant& variant = out.*(json_detail::declaration<U>.member);
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      bool ok = false;
      ((index == I ? (ok = read_alternative_value<I>(r, v, content, variant), true) : false) || ...);
      return ok;
    }(std::make_index_sequence<size>{});
  }

  static void write(JsonWriter& w, const U& v) {
    const UnionDescriptor& d = union_descriptor<U>();
    const Variant& variant = v.*(json_detail::declaration<U>.member);
    w.begin_object();
    w.key(d.tag_key);
    w.string(d.variants[variant.index()].name);
    std::visit(
        [&](const auto& alternative) {
          using A = std::remove_cvref_t<decltype(alternative)>;
          if constexpr (!std::is_same_v<A, std::monostate>) {
            if (d.tagging == UnionTagging::internal) {
              JsonCodec<A>::write_fields(w, alternative);
            } else {
              w.key(d.content_key);
              JsonCodec<A>::write(w, alternative);
            }
          }
        },
        variant);
    w.end_object();
  }
};

// ---------------------------------------------------------------------------------------------------
// Whole-document entries (json_reader.hpp wraps the readers in JsonResult).

namespace json_detail {

template <class T>
struct top_rules {
  static constexpr ReadRules value = shared_read_rules;
};
template <DescribedRecord R>
struct top_rules<R> {
  static constexpr ReadRules value = declaration<R>.rules;
};
template <class T>
struct top_rules<std::optional<T>> : top_rules<T> {};
template <class T>
struct top_rules<std::vector<T>> : top_rules<T> {};
template <class T>
struct top_rules<std::map<std::string, T>> : top_rules<T> {};

}  // namespace json_detail

// Reads a whole JSON text as T into `out` (which must be value-initialised); only whitespace may
// follow. Returns false with `error` set on the first fault.
template <class T>
bool read_json_text_into(std::string_view text, T& out, JsonReadError& error) {
  JsonTextReader reader(text);
  if (JsonCodec<T>::read_text(reader, out) && reader.finish()) return true;
  error = reader.error(json_detail::top_rules<T>::value.columns_from_one);
  return false;
}

// Reads a parsed value as T into `out`. Returns false with `error` (no position) on the first fault.
template <class T>
bool read_json_value_into(const nlohmann::json& value, T& out, JsonReadError& error) {
  JsonValueReader reader;
  if (JsonCodec<T>::read_value(reader, value, out)) return true;
  error = reader.error();
  return false;
}

// Compact JSON text of `value`: records in declaration order, by their write rules.
template <class T>
std::string write_json(const T& value) {
  std::string out;
  JsonWriter writer(out);
  JsonCodec<T>::write(writer, value);
  return out;
}

}  // namespace veltra::base
