// The front end's TypeScript bindings, rendered from the type registry and the command descriptions:
// `types.ts` (one exported type per registered type, ordered by name) and `commands.ts` (the
// `commands` object with one asynchronous operation per command, and `unwrapResult`).
//
// Invariants: the output depends only on the registry's content and the commands' order, so two runs
// give byte-identical files; a registered key or command argument of a 64-bit integer type (outside
// `JsonValue`'s number), two registered types sharing one name, or a reference to a type the
// collection does not hold stop the rendering with an error instead of writing doubtful bindings.
//
// Result kinds of the command operations: a fallible command resolves to its result envelope
// (`{status: "ok", data}` or `{status: "error", error}`, never thrown); a command with a plain result
// resolves to the value and rejects with the failure value; a command without a result resolves to
// nothing and rejects on failure.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/json/type_registry.hpp"

namespace veltra::desktop::bindings {

// The two generated files' texts.
struct TypescriptBindings {
  std::string types_ts;
  std::string commands_ts;
};

// The file names under the bindings directory (frontend/src/bindings).
inline constexpr std::string_view kTypesFileName = "types.ts";
inline constexpr std::string_view kCommandsFileName = "commands.ts";

// Renders both files. Errors name what is wrong and what to change: "type `T` key `k` uses the 64-bit
// integer type i64 ...", "two registered types are named `T` ...", "command `c` refers to the type
// `T`, which is not registered".
base::Result<TypescriptBindings> render_typescript_bindings(const base::TypeCollection& types,
                                                            std::span<const base::CommandDescription> commands);

// "list_workspaces" -> "listWorkspaces"; "workspace_id" -> "workspaceId".
std::string lower_camel_case(std::string_view snake_case);

}  // namespace veltra::desktop::bindings
