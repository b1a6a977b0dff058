// The registry entries, expanded from the command list (command_types.hpp) at compile time.
#include "bindings/command_registry.hpp"

#include <array>

#include "bindings/command_types.hpp"

namespace veltra::desktop::bindings {
namespace {

template <class P>
constexpr ParamEntry param_entry() {
  ParamEntry entry;
  entry.name = P::name;
  entry.kind = P::kind;
  if constexpr (P::kind == ParamKind::argument) {
    entry.type = &base::JsonCodec<typename P::value_type>::type_info;
    entry.key = P::key;
  }
  return entry;
}

template <class List>
struct ParamEntries;
template <class... P>
struct ParamEntries<ParamList<P...>> {
  static constexpr std::array<ParamEntry, sizeof...(P)> value{param_entry<P>()...};
};

template <class T>
constexpr const base::TypeInfo& (*type_function())() {
  if constexpr (std::is_same_v<T, Nothing>) {
    return nullptr;
  } else {
    return &base::JsonCodec<T>::type_info;
  }
}

template <class C>
constexpr CommandEntry command_entry() {
  CommandEntry entry;
  entry.name = C::name;
  entry.asynchronous = C::mode == ExecutionMode::asynchronous;
  entry.docs = C::docs;
  entry.params = std::span<const ParamEntry>(ParamEntries<typename C::params>::value);
  entry.result = C::form;
  if constexpr (C::form != ResultForm::none) entry.success = type_function<typename C::success_type>();
  if constexpr (C::form == ResultForm::result_or_error) entry.error = type_function<typename C::error_type>();
  return entry;
}

template <class List>
struct Entries;
template <class... C>
struct Entries<CommandTypeList<C...>> {
  static constexpr std::array<CommandEntry, sizeof...(C)> value{command_entry<C>()...};
};

}  // namespace

std::span<const CommandEntry> command_entries() { return Entries<AllCommands>::value; }

const CommandEntry* find_command_entry(std::string_view name) {
  for (const CommandEntry& entry : command_entries()) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

}  // namespace veltra::desktop::bindings

namespace veltra::desktop::bindings {

std::vector<base::CommandDescription> collect_commands(base::TypeCollection& types) {
  std::vector<base::CommandDescription> descriptions;
  descriptions.reserve(command_entries().size());
  for (const CommandEntry& entry : command_entries()) {
    base::CommandDescription description;
    description.name = entry.name;
    description.asynchronous = entry.asynchronous;
    description.docs = entry.docs;
    for (const ParamEntry& param : entry.params) {
      if (param.kind != ParamKind::argument) continue;
      description.args.push_back({std::string(param.name), base::register_type(param.type(), types)});
    }
    switch (entry.result) {
      case ResultForm::none:
        description.result = base::CommandResult::nothing();
        break;
      case ResultForm::plain:
        description.result = base::CommandResult::plain(base::register_type(entry.success(), types));
        break;
      case ResultForm::result_or_error:
        description.result = base::CommandResult::fallible(
            entry.success ? base::register_type(entry.success(), types) : base::DataType::empty_tuple(),
            base::register_type(entry.error(), types));
        break;
    }
    descriptions.push_back(std::move(description));
  }
  return descriptions;
}

}  // namespace veltra::desktop::bindings
