// What a record descriptor exposes to the type registration: names, keys, presence, write rules, value
// kinds, and named types reached without cycles.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/test_support/json_test_records.hpp"
#include "veltra/test_support/record_shape.hpp"
#include "veltra/base/json/record.hpp"

namespace veltra::base {
namespace {

using namespace test_records;

using testing::render_fields;
using testing::render_type;

TEST(RecordDescriptor, ExposesFieldsInDeclarationOrder) {
  const RecordDescriptor& words = record_descriptor<WordTimestamp>();
  EXPECT_EQ(words.name, "WordTimestamp");
  EXPECT_EQ(render_fields(words), (std::vector<std::string>{"word: string required alias text", "start: f64 required",
                                                            "end: f64 required",
                                                            "confidence: f32? optional alias probability"}));
  EXPECT_EQ(words.rules, strict_read_rules);
  EXPECT_EQ(words.unknown_keys, UnknownKeys::skip);

  EXPECT_EQ(render_fields(record_descriptor<Numbers>())[4], "size: u64? optional as usize");
  EXPECT_EQ(render_fields(record_descriptor<ExportRequest>()),
            (std::vector<std::string>{"mode: enum ExportMode required", "counts: map<i32> defaulted",
                                      "extra: list<enum ExportMode> defaulted"}));
  EXPECT_EQ(record_descriptor<Closed>().unknown_keys, UnknownKeys::reject);
  EXPECT_EQ(record_descriptor<Pair>().rules, shared_read_rules);
  EXPECT_EQ(record_descriptor<AppPreferences>().description, " Application preferences that persist to disk.");
  EXPECT_NE(std::string(record_descriptor<AppPreferences>().location.file).find("json_test_records.hpp"),
            std::string::npos);
}

TEST(RecordDescriptor, SelfReferenceIsReachedThroughTheSameDescriptor) {
  const RecordDescriptor& node = record_descriptor<TreeNode>();
  EXPECT_EQ(node.name, "WorkspaceTreeNode");
  const TypeInfo& children = node.fields[1].type();
  ASSERT_EQ(children.kind, ValueKind::list);
  EXPECT_EQ(&children.element().record(), &node);
}

TEST(RecordDescriptor, EnumerationsAndUnions) {
  const EnumDescriptor& mode = enum_descriptor<ExportMode>();
  EXPECT_EQ(mode.name, "ExportMode");
  EXPECT_EQ(std::vector<std::string_view>(mode.texts.begin(), mode.texts.end()),
            (std::vector<std::string_view>{"video", "audio"}));

  const UnionDescriptor& worker = union_descriptor<WorkerEvent>();
  EXPECT_EQ(worker.name, "CrispAsrWorkerEvent");
  EXPECT_EQ(worker.tagging, UnionTagging::internal);
  EXPECT_EQ(worker.tag_key, "type");
  ASSERT_EQ(worker.variants.size(), 3u);
  EXPECT_EQ(worker.variants[1].name, "log");
  EXPECT_EQ(worker.variants[1].type().record().name, "LogEvent");

  const UnionDescriptor& analytics = union_descriptor<AnalyticsEvent>();
  EXPECT_EQ(analytics.tagging, UnionTagging::adjacent);
  EXPECT_EQ(analytics.content_key, "properties");
  EXPECT_EQ(analytics.variants[0].type, nullptr);  // a variant without content
  EXPECT_EQ(render_type(JsonCodec<AnalyticsEvent>::type_info()), "union FrontendAnalyticsEvent");
}

}  // namespace
}  // namespace veltra::base
