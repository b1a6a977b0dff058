// Front-end type registration: types built once per collection (self references and placeholders
// included), types reached only through others, the field rules (optional against nullable, exported
// number types), arrays of nullable elements, unions by representation, JsonValue and stable ids.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/test_support/registered_type_text.hpp"
#include "veltra/core/indexing/index_records.hpp"
#include "veltra/core/config/recovery.hpp"
#include "veltra/core/task_parameters/task_parameter_records.hpp"
#include "veltra/base/json/type_registry.hpp"
#include "veltra/core/acquisition/video_source_records.hpp"
#include "veltra/core/workspace_files/workspace_file_records.hpp"

namespace veltra::base {
namespace {

// The registry is exercised with records of the catalogue.
using namespace veltra::core;

using testing::data_type_text;
using testing::registered_type_text;

// A record whose registration shape exercises every field rule.
struct FieldRules {
  std::int32_t required = 0;
  std::optional<std::string> required_nullable;
  std::string defaulted;
  std::optional<std::string> defaulted_nullable;
  std::optional<std::string> omitted_when_absent;
  std::int64_t stored_millis = 0;
  std::optional<std::int64_t> stored_count;
};
constexpr auto describe_type(std::type_identity<FieldRules>) {
  using R = FieldRules;
  return record<R>("FieldRules")
      .fields(required_field("required", &R::required), optional_field("requiredNullable", &R::required_nullable),
              defaulted_field("defaulted", &R::defaulted), defaulted_field("defaultedNullable", &R::defaulted_nullable),
              optional_field("omittedWhenAbsent", &R::omitted_when_absent).write(WriteRule::omit_if_absent),
              required_field("storedMillis", &R::stored_millis).exported_as("f64").doc("Epoch milliseconds."),
              optional_field("storedCount", &R::stored_count).exported_as("i32"))
      .doc("First line.\n Second line.")
      .registered_as("RegisteredFieldRules");
}

TEST(TypeRegistry, SelfReferencingTreeNodeIsBuiltOnceAndRefersToItself) {
  TypeCollection types;
  const DataType node = register_type_of<WorkspaceTreeNode>(types);
  ASSERT_EQ(node.kind, DataKind::reference);
  EXPECT_EQ(node.reference.name, "WorkspaceTreeNode");
  EXPECT_EQ(types.size(), 1u);
  EXPECT_EQ(types.builds(), 1u);

  const NamedType* definition = types.find(node.reference);
  ASSERT_NE(definition, nullptr);
  const RecordField& children = definition->inner.fields.back();
  EXPECT_EQ(children.key, "children");
  ASSERT_EQ(children.type.kind, DataKind::array);
  EXPECT_EQ(children.type.element(), node);  // a reference to itself, not a copy of its definition

  // Later registrations, directly or through the snapshot that holds nodes, only return the reference.
  EXPECT_EQ(register_type_of<WorkspaceTreeNode>(types), node);
  register_type_of<WorkspaceTreeSnapshot>(types);
  EXPECT_EQ(types.size(), 2u);
  EXPECT_EQ(types.builds(), 2u);
}

TEST(TypeRegistry, TypesReachedOnlyThroughAnotherAreRegisteredByIt) {
  TypeCollection types;
  register_type_of<WorkspaceTreeSearchResult>(types);  // -> snapshot -> node
  register_type_of<BatchIndexResult>(types);           // -> failure, indexed file
  std::vector<std::string> names;
  for (const NamedType* t : types.definitions()) names.push_back(t->name);
  EXPECT_EQ(names, (std::vector<std::string>{"BatchIndexResult", "IndexedMediaFile", "IndexingFailure",
                                             "WorkspaceTreeNode", "WorkspaceTreeSearchResult",
                                             "WorkspaceTreeSnapshot"}));
  EXPECT_EQ(registered_type_text(*types.find_by_name("WorkspaceTreeSearchResult")),
            "WorkspaceTreeSearchResult = { query: string; snapshot: WorkspaceTreeSnapshot; matchCount: i32; "
            "matchedIds: string[]; expandedIds: string[] }");
}

TEST(TypeRegistry, RegisteringAPlaceholderReturnsItsReferenceWithoutBuilding) {
  TypeCollection types;
  const DataType first = register_type_of<VideoSource>(types);
  const StableTypeId id = first.reference;

  // A type whose definition is still being built: the placeholder is found and nothing is built.
  TypeCollection building;
  building.insert_placeholder(id);
  EXPECT_EQ(register_type_of<VideoSource>(building), first);
  EXPECT_TRUE(building.contains(id));
  EXPECT_EQ(building.find(id), nullptr);
  EXPECT_EQ(building.builds(), 0u);
  EXPECT_TRUE(building.definitions().empty());
}

TEST(TypeRegistry, ArrayOfNullableElementDiffersFromNullableArray) {
  TypeCollection types;
  const DataType links = register_type_of<std::vector<std::optional<VideoSource>>>(types);
  EXPECT_EQ(data_type_text(links), "(VideoSource | null)[]");
  ASSERT_EQ(links.kind, DataKind::array);
  EXPECT_EQ(links.element().kind, DataKind::nullable);

  EXPECT_EQ(data_type_text(register_type_of<std::optional<std::vector<VideoSource>>>(types)), "VideoSource[] | null");
  EXPECT_EQ(data_type_text(register_type_of<std::vector<std::uint8_t>>(types)), "u8[]");
  EXPECT_EQ(types.size(), 1u);
}

TEST(TypeRegistry, EmptyTupleSuccessWithRecoveryErrorFailure) {
  TypeCollection types;
  const CommandResult save = CommandResult::fallible(DataType::empty_tuple(), register_type_of<RecoveryError>(types));
  EXPECT_EQ(save.form, CommandResult::Form::result_or_error);
  EXPECT_EQ(save.ok.kind, DataKind::tuple);
  EXPECT_TRUE(save.ok.items.empty());
  EXPECT_EQ(data_type_text(save.error), "RecoveryError");

  // The variants' own keys stand beside the tag; the variant records are not types of their own.
  const NamedType* error = types.find(save.error.reference);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(registered_type_text(*error),
            "RecoveryError = internal \"type\" { FileNotFound | ValidationError { message: string } | "
            "DataTooLarge { max_bytes: u32 } | IoError { message: string } | ParseError { message: string } }");
  EXPECT_EQ(types.size(), 1u);
  EXPECT_EQ(error->description, " Error types for recovery operations (typed for frontend matching)");
}

TEST(TypeRegistry, FieldRulesGiveOptionalAndNullableIndependently) {
  TypeCollection types;
  const DataType ref = register_type_of<FieldRules>(types);
  const NamedType& t = *types.find(ref.reference);
  EXPECT_EQ(registered_type_text(t),
            "RegisteredFieldRules = { required: i32; requiredNullable: string | null; defaulted?: string; "
            "defaultedNullable?: string | null; omittedWhenAbsent?: string | null; storedMillis: f64; "
            "storedCount: i32 | null }");
  // Descriptions: each line opens with one space.
  EXPECT_EQ(t.description, " First line.\n Second line.");
  EXPECT_EQ(t.inner.fields[5].description, " Epoch milliseconds.");
  EXPECT_EQ(t.inner.fields[0].description, "");
  // The registered name replaces the error-text name; the location is taken from the repository root.
  EXPECT_EQ(record_descriptor<FieldRules>().name, "FieldRules");
  EXPECT_EQ(t.location_file, "libs/core/tests/catalogue/type_registry_test.cpp");
}

TEST(TypeRegistry, JsonValueIsRegisteredOnceAsAnUntaggedSelfReference) {
  TypeCollection types;
  const DataType request = register_type_of<MediaProcessingRequest>(types);
  const NamedType& processing = *types.find(request.reference);
  const RecordField& cli_config = processing.inner.fields.back();
  EXPECT_EQ(cli_config.key, "_cliConfig");
  EXPECT_TRUE(cli_config.optional);
  EXPECT_EQ(data_type_text(cli_config.type), "JsonValue");

  const DataType json = register_json_value(types);
  EXPECT_EQ(json, cli_config.type);
  EXPECT_EQ(types.size(), 2u);
  EXPECT_EQ(registered_type_text(*types.find(json.reference)),
            "JsonValue = untagged { Null | Bool(bool) | Number(untagged { Float(f64) | PosInt(u64) | NegInt(i64) }) | "
            "String(string) | Array(JsonValue[]) | Object(map<JsonValue>) }");
  const DataType& number = types.find(json.reference)->inner.variants[2].positional.front();
  EXPECT_TRUE(number.exempt_big_integers);
}

TEST(TypeRegistry, StableIdsDependOnNameAndRepositoryLocationOnly) {
  const DefinitionLocation here{"/home/a/veltra/libs/core/include/veltra/core/x.hpp", 12};
  const DefinitionLocation elsewhere{"/srv/ci/checkout/libs/core/include/veltra/core/x.hpp", 12};
  EXPECT_EQ(stable_type_id("X", here), stable_type_id("X", elsewhere));
  EXPECT_NE(stable_type_id("X", here).hash, stable_type_id("Y", here).hash);
  EXPECT_NE(stable_type_id("X", here).hash, stable_type_id("X", {here.file, 13}).hash);
  EXPECT_EQ(repository_relative_path("/x/mylibs/libs/core/a.hpp"), "libs/core/a.hpp");
  EXPECT_EQ(repository_relative_path("apps/desktop/src/types/command_records.hpp"),
            "apps/desktop/src/types/command_records.hpp");

  TypeCollection a;
  TypeCollection b;
  EXPECT_EQ(register_type_of<VideoSource>(a), register_type_of<VideoSource>(b));
}

}  // namespace
}  // namespace veltra::base
