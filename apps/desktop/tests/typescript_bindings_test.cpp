// The TypeScript bindings renderer on a small hand-made registry and command list: the three result
// kinds, positional arguments sent under camelCase keys, optional and nullable arguments, record keys
// by presence and nullability, unions per representation, refusals (64-bit integers, clashing names),
// byte-identical output, and the strict compile of the rendered files with the pinned TypeScript.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bindings/type_catalogue.hpp"
#include "bindings/typescript_bindings.hpp"
#include "veltra/core/config/recovery.hpp"
#include "veltra/base/json/type_registry.hpp"
#include "veltra/core/acquisition/video_source_records.hpp"
#include "veltra/core/workspace_files/workspace_file_records.hpp"

namespace veltra::desktop::bindings {
namespace {

using base::CommandArgument;
using base::CommandDescription;
using base::CommandResult;
using base::DataType;
using base::PrimitiveKind;
using base::register_type_of;

struct Sample {
  std::int32_t id = 0;
  std::optional<std::string> label;
  std::vector<std::string> tags;
  std::optional<double> score;
};
constexpr auto describe_type(std::type_identity<Sample>) {
  using namespace veltra::base;
  return record<Sample>("Sample").fields(required_field("id", &Sample::id), optional_field("label", &Sample::label),
                                         defaulted_field("tags", &Sample::tags),
                                         defaulted_field("score", &Sample::score).doc("Between 0 and 1."));
}

// The same record after a change of its declaration: `label` became required text.
struct SampleChanged {
  std::int32_t id = 0;
  std::string label;
  std::vector<std::string> tags;
  std::optional<double> score;
};
constexpr auto describe_type(std::type_identity<SampleChanged>) {
  using namespace veltra::base;
  using R = SampleChanged;
  return record<R>("Sample").fields(required_field("id", &R::id), required_field("label", &R::label),
                                    defaulted_field("tags", &R::tags),
                                    defaulted_field("score", &R::score).doc("Between 0 and 1."));
}

struct WideCount {
  std::string name;
  std::uint64_t bytes = 0;
};
constexpr auto describe_type(std::type_identity<WideCount>) {
  using namespace veltra::base;
  return record<WideCount>("WideCount").fields(required_field("name", &WideCount::name),
                                               required_field("bytes", &WideCount::bytes));
}

DataType text() { return DataType::make_primitive(PrimitiveKind::text); }
DataType i32() { return DataType::make_primitive(PrimitiveKind::i32); }

std::vector<CommandDescription> sample_commands(base::TypeCollection& types) {
  std::vector<CommandDescription> commands;
  {
    CommandDescription c;
    c.name = "inspect_video_links";
    c.asynchronous = false;
    c.args = {{"urls", DataType::array_of(text())}};
    c.result = CommandResult::fallible(register_type_of<std::vector<std::optional<core::VideoSource>>>(types), text());
    commands.push_back(std::move(c));
  }
  {
    CommandDescription c;
    c.name = "enqueue_video_summary_task";
    c.docs = " Queues a summary.\n\n Returns the task id.";
    c.args = {{"workspace_id", i32()},
              {"relative_path", text()},
              {"sample", register_type_of<Sample>(types)},
              {"reuse_shared", DataType::nullable_of(DataType::make_primitive(PrimitiveKind::boolean))},
              {"estimated_savings", DataType::nullable_of(DataType::make_primitive(PrimitiveKind::f64))}};
    c.result = CommandResult::fallible(text(), text());
    commands.push_back(std::move(c));
  }
  {
    CommandDescription c;
    c.name = "set_xiaohongshu_context";
    c.args = {{"workspace_id", DataType::nullable_of(i32())}, {"account_id", text()}};
    c.result = CommandResult::fallible(text(), text());
    commands.push_back(std::move(c));
  }
  {
    CommandDescription c;
    c.name = "get_default_quick_pane_shortcut";
    c.asynchronous = false;
    c.result = CommandResult::plain(text());
    commands.push_back(std::move(c));
  }
  {
    CommandDescription c;
    c.name = "track_analytics_event";
    c.args = {{"default", text()}};
    commands.push_back(std::move(c));
  }
  {
    CommandDescription c;
    c.name = "save_emergency_data";
    c.args = {{"filename", text()}, {"data", base::register_json_value(types)}};
    c.result = CommandResult::fallible(DataType::empty_tuple(), register_type_of<core::RecoveryError>(types));
    commands.push_back(std::move(c));
  }
  return commands;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(TypescriptBindings, CommandsFollowTheirResultKindsAndArgumentOrder) {
  base::TypeCollection types;
  const std::vector<CommandDescription> commands = sample_commands(types);
  auto rendered = render_typescript_bindings(types, commands);
  ASSERT_TRUE(rendered) << rendered.error().message;
  const std::string& ts = rendered->commands_ts;

  // Envelope: a failure is a value of the envelope; positional arguments under camelCase keys.
  EXPECT_TRUE(contains(ts, "  async inspectVideoLinks(urls: string[]): Promise<CommandResult<(VideoSource | null)[], "
                           "string>> {\n    return callForEnvelope<(VideoSource | null)[], string>("
                           "\"inspect_video_links\", { urls });\n  },\n"))
      << ts;
  // Trailing nullable arguments may be left out (and are then absent from the argument object).
  EXPECT_TRUE(contains(ts, "  async enqueueVideoSummaryTask(workspaceId: number, relativePath: string, sample: Sample, "
                           "reuseShared?: boolean | null, estimatedSavings?: number | null): "
                           "Promise<CommandResult<string, string>> {\n    return callForEnvelope<string, string>("
                           "\"enqueue_video_summary_task\", { workspaceId, relativePath, sample, reuseShared, "
                           "estimatedSavings });"))
      << ts;
  // A nullable argument before a required one must still be passed (null allowed).
  EXPECT_TRUE(contains(ts, "  async setXiaohongshuContext(workspaceId: number | null, accountId: string)")) << ts;
  // Value: resolves to the value itself, rejects with the failure value.
  EXPECT_TRUE(contains(ts, "  async getDefaultQuickPaneShortcut(): Promise<string> {\n    return "
                           "callForValue<string>(\"get_default_quick_pane_shortcut\");"))
      << ts;
  // None: resolves to nothing; a parameter named by a reserved word keeps its key.
  EXPECT_TRUE(contains(ts, "  async trackAnalyticsEvent(default_: string): Promise<void> {\n    return "
                           "callWithoutResult(\"track_analytics_event\", { default: default_ });"))
      << ts;
  // The recovery commands fail with RecoveryError; nothing as success is null.
  EXPECT_TRUE(contains(ts, "  async saveEmergencyData(filename: string, data: JsonValue): "
                           "Promise<CommandResult<null, RecoveryError>> {"))
      << ts;
  // Documentation keeps its lines, the empty one included.
  EXPECT_TRUE(contains(ts, "  /**\n   * Queues a summary.\n   *\n   * Returns the task id.\n   */\n  async "
                           "enqueueVideoSummaryTask("))
      << ts;
  EXPECT_TRUE(contains(ts, "import type { JsonValue, RecoveryError, Sample, VideoSource } from \"./types\";\n")) << ts;
  EXPECT_TRUE(contains(ts, "export function unwrapResult<T, E>(result: CommandResult<T, E>): T {\n  if (result.status "
                           "=== \"ok\") return result.data;\n  throw result.error;\n}\n"))
      << ts;
  EXPECT_TRUE(ts.starts_with("// Generated by veltra-bindgen")) << ts;
  EXPECT_TRUE(contains(ts, "scripts/generate-bindings")) << ts;
}

TEST(TypescriptBindings, TypesRenderKeysByPresenceAndUnionsByRepresentation) {
  base::TypeCollection types;
  sample_commands(types);
  register_type_of<core::WorkspaceTreeNode>(types);
  auto rendered = render_typescript_bindings(types, {});
  ASSERT_TRUE(rendered) << rendered.error().message;
  const std::string& ts = rendered->types_ts;
  EXPECT_TRUE(contains(ts, "export type Sample = {\n  id: number;\n  label: string | null;\n  tags?: string[];\n"
                           "  /** Between 0 and 1. */\n  score?: number | null;\n};\n"))
      << ts;
  EXPECT_TRUE(contains(ts, "  createdAt?: number | null;\n  modifiedAt: number | null;\n  children: WorkspaceTreeNode[];\n"))
      << ts;
  EXPECT_TRUE(contains(ts, "export type RecoveryError =\n  /** File does not exist (expected case, not a failure) */\n"
                           "  | { type: \"FileNotFound\" }\n  /** Filename validation failed */\n"
                           "  | { type: \"ValidationError\"; message: string }\n"))
      << ts;
  EXPECT_TRUE(contains(ts, "export type JsonValue = null | boolean | number | string | JsonValue[] | "
                           "{ [key: string]: JsonValue };\n"))
      << ts;
  // Types are ordered by name.
  EXPECT_LT(ts.find("export type JsonValue"), ts.find("export type RecoveryError"));
  EXPECT_LT(ts.find("export type RecoveryError"), ts.find("export type Sample"));
}

TEST(TypescriptBindings, OutputIsTheSameWhateverTheRegistrationOrder) {
  base::TypeCollection first;
  const auto commands = sample_commands(first);
  register_catalogue_types(first);
  base::TypeCollection second;
  register_catalogue_types(second);
  sample_commands(second);
  auto a = render_typescript_bindings(first, commands);
  auto b = render_typescript_bindings(second, commands);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->types_ts, b->types_ts);
  EXPECT_EQ(a->commands_ts, b->commands_ts);
}

TEST(TypescriptBindings, AChangedDeclarationChangesTheGeneratedTypes) {
  base::TypeCollection before;
  register_type_of<Sample>(before);
  base::TypeCollection after;
  register_type_of<SampleChanged>(after);
  auto a = render_typescript_bindings(before, {});
  auto b = render_typescript_bindings(after, {});
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->types_ts, b->types_ts);
  EXPECT_TRUE(contains(b->types_ts, "  label: string;\n"));
}

TEST(TypescriptBindings, RefusesWideIntegersAndClashingNames) {
  base::TypeCollection wide;
  register_type_of<WideCount>(wide);
  auto refused = render_typescript_bindings(wide, {});
  ASSERT_FALSE(refused);
  EXPECT_TRUE(contains(refused.error().message, "type `WideCount` key `bytes` uses the 64-bit integer type u64"))
      << refused.error().message;

  // A 64-bit command argument is refused too; JsonValue's own numbers are not.
  base::TypeCollection types;
  std::vector<CommandDescription> commands(1);
  commands[0].name = "fetch_range";
  commands[0].args = {{"offset", DataType::make_primitive(PrimitiveKind::i64)}};
  commands[0].result = CommandResult::fallible(base::register_json_value(types), DataType::make_primitive(PrimitiveKind::text));
  auto argument = render_typescript_bindings(types, commands);
  ASSERT_FALSE(argument);
  EXPECT_TRUE(contains(argument.error().message, "command `fetch_range` argument `offset` uses the 64-bit integer type i64"))
      << argument.error().message;
  commands[0].args.clear();
  EXPECT_TRUE(render_typescript_bindings(types, commands));

  // Two different types registered under one name.
  base::TypeCollection clash;
  register_type_of<Sample>(clash);
  register_type_of<SampleChanged>(clash);
  auto clashing = render_typescript_bindings(clash, {});
  ASSERT_FALSE(clashing);
  EXPECT_TRUE(contains(clashing.error().message, "two registered types are named `Sample`")) << clashing.error().message;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

class BindingsOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() /
           ("veltra-bindings-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  // Runs `command`, keeping its standard error; returns the exit status.
  int run(const std::string& command, std::string& errors) {
    const std::filesystem::path log = root / "stderr.txt";
    const int status = std::system((command + " >/dev/null 2>" + log.string()).c_str());
    errors = read_file(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::filesystem::path root;
};

TEST_F(BindingsOnDisk, RenderedCommandsCompileStrictly) {
  base::TypeCollection types;
  register_catalogue_types(types);
  const auto commands = sample_commands(types);
  auto rendered = render_typescript_bindings(types, commands);
  ASSERT_TRUE(rendered) << rendered.error().message;
  const std::filesystem::path frontend = std::filesystem::path(VELTRA_SOURCE_DIR) / "frontend";
  write_file(root / "src/bindings/types.ts", rendered->types_ts);
  write_file(root / "src/bindings/commands.ts", rendered->commands_ts);
  write_file(root / "src/bridge/transport.ts", read_file(frontend / "src/bridge/transport.ts"));
  // A caller of every result kind, as the pages call them.
  write_file(root / "src/use.ts",
             "import { commands, unwrapResult } from \"./bindings/commands\";\n"
             "import type { RecoveryError, VideoSource } from \"./bindings/types\";\n"
             "export async function use(): Promise<number> {\n"
             "  const links: (VideoSource | null)[] = unwrapResult(await commands.inspectVideoLinks([\"u\"]));\n"
             "  const saved = await commands.saveEmergencyData(\"f\", { a: [1, null, \"x\"] });\n"
             "  if (saved.status === \"error\") { const e: RecoveryError = saved.error; return e.type.length; }\n"
             "  const shortcut: string = await commands.getDefaultQuickPaneShortcut();\n"
             "  await commands.trackAnalyticsEvent(\"x\");\n"
             "  await commands.enqueueVideoSummaryTask(1, \"a.mp4\", { id: 1, label: null });\n"
             "  return links.length + shortcut.length;\n"
             "}\n");
  write_file(root / "tsconfig.json", read_file(frontend / "tsconfig.json"));
  std::string errors;
  EXPECT_EQ(run(std::string(VELTRA_NODE) + " " + VELTRA_TSC_JS + " --noEmit -p " + (root / "tsconfig.json").string() +
                    " 1>&2",
                errors),
            0)
      << errors;
}

TEST_F(BindingsOnDisk, CurrencyCheckFailsOnStaleBindingsAndSaysHowToRegenerate) {
  const std::string script = std::string(VELTRA_SOURCE_DIR) + "/scripts/check-bindings-current";
  const std::filesystem::path checked_in = root / "checked-in";
  std::string errors;
  ASSERT_EQ(run(std::string(VELTRA_BINDGEN) + " " + checked_in.string(), errors), 0) << errors;
  EXPECT_EQ(run(script + " " + VELTRA_BINDGEN + " " + checked_in.string() + " " + (root / "scratch").string(), errors), 0)
      << errors;

  // A declaration changed since the files were generated: the checked-in text no longer matches.
  std::string types_ts = read_file(checked_in / "types.ts");
  const std::size_t at = types_ts.find("  allowPaid: boolean;\n");
  ASSERT_NE(at, std::string::npos);
  types_ts.erase(at, std::string("  allowPaid: boolean;\n").size());
  write_file(checked_in / "types.ts", types_ts);
  EXPECT_EQ(run(script + " " + VELTRA_BINDGEN + " " + checked_in.string() + " " + (root / "scratch").string(), errors), 1);
  EXPECT_TRUE(contains(errors, "frontend/src/bindings/types.ts is not what the back end's declarations generate"))
      << errors;
  EXPECT_TRUE(contains(errors, "run scripts/generate-bindings")) << errors;
}

}  // namespace
}  // namespace veltra::desktop::bindings
