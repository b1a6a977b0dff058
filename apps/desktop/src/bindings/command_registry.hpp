// The typed registry of the front-end commands, for the generator of the front end's bindings: one
// `CommandEntry` per command, in registry order, with its name, mode, documentation, parameters (the
// injected ones included, marked by kind, with no type) and result form and types. It is expanded
// from the one command list (command_list.hpp), so it names exactly the commands the dispatcher
// routes.
//
// Invariants: the entries are constant data built at compile time; names, documentation texts and
// parameter names are static texts; type shapes are reached through `base::TypeInfo` functions, so a
// record met by many commands is described once by its own descriptor. Nothing here is written at run
// time and nothing is ever changed.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "bindings/command_params.hpp"
#include "veltra/base/json/record.hpp"
#include "veltra/base/json/type_registry.hpp"

namespace veltra::desktop::bindings {

// One declared parameter of a command.
struct ParamEntry {
  std::string_view name;  // the declared snake_case name ("workspace_id"; "app", "window", "state", "webview")
  ParamKind kind = ParamKind::argument;
  const base::TypeInfo& (*type)() = nullptr;  // the argument's value type; null for injected parameters
  std::string_view key;  // the camelCase key the argument is read under; empty for injected parameters
};

// One command of the registry.
struct CommandEntry {
  std::string_view name;
  bool asynchronous = false;  // false for the 27 synchronous commands
  std::string_view docs;      // empty when the command has no documentation
  std::span<const ParamEntry> params;  // every declared parameter, in declaration order
  ResultForm result = ResultForm::plain;
  const base::TypeInfo& (*success)() = nullptr;  // none: null; plain: the value; result_or_error: null means nothing
  const base::TypeInfo& (*error)() = nullptr;    // result_or_error only: the text or `RecoveryError` shape
};

// Every command, in registry order (235 entries).
std::span<const CommandEntry> command_entries();

// The entry of `name` (exact, byte for byte), or null.
const CommandEntry* find_command_entry(std::string_view name);

// The signature of every command in registry order, for the bindings generator: each argument (the
// injected parameters left out) with its data type, and the result form; every record the signatures
// name is registered in `types` once.
std::vector<base::CommandDescription> collect_commands(base::TypeCollection& types);

}  // namespace veltra::desktop::bindings
