// Two readers the executor applies to a task's JSON texts when it runs and finishes a task: the
// `_cliConfig` object of the parameters (set on tasks that the command-line program or a parent task
// created; its `_parentTaskId`, `_afterTaskId` and `_cliDirectApply` steer the executor), and the three
// completion fields that the events of a finished link-processing task carry to the front end.
//
// Invariants: pure functions of their inputs; they never fail and never log. Parameters of any JSON
// shape are accepted (a non-object simply has no members), and a result text that is not JSON counts
// as absent.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace veltra::core {

// A copy of the `_cliConfig` member of `parameters`, whatever its JSON type; none when `parameters` is
// not an object or has no such member.
std::optional<nlohmann::json> cli_config_of(nlohmann::json parameters);

// The object {"action", "relativePath", "notifyWhenReady"}, members in this order: the parameters'
// `action` (null when missing), the parsed result's `relativePath` (null when the result is absent,
// not JSON or lacks it), and true exactly when the parameters' `notifyWhenReady` is JSON true and the
// result's `relativePath` is a JSON string.
nlohmann::ordered_json link_task_completion_fields(const nlohmann::json& parameters,
                                                   const std::optional<std::string>& result_json);

}  // namespace veltra::core
