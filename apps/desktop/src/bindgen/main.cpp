// veltra-bindgen: writes the front end's TypeScript bindings (types.ts and commands.ts) into a
// directory, from the registered types and the command descriptions.
//
//   veltra-bindgen <directory>
//
// Exit status 0 when both files were written; 1 with the reason on standard error otherwise (a
// registration the generator refuses, a file that cannot be written); 2 on a wrong command line.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "bindings/command_registry.hpp"
#include "bindings/type_catalogue.hpp"
#include "bindings/typescript_bindings.hpp"
#include "veltra/base/files/atomic_file.hpp"

namespace {

namespace bindings = veltra::desktop::bindings;
namespace base = veltra::base;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fmt::print(stderr, "usage: veltra-bindgen <directory>\n");
    return 2;
  }
  const std::filesystem::path directory = argv[1];

  base::TypeCollection types;
  bindings::register_catalogue_types(types);
  // The command registry's descriptions; they register the types their signatures name.
  const std::vector<base::CommandDescription> commands = bindings::collect_commands(types);

  auto rendered = bindings::render_typescript_bindings(types, commands);
  if (!rendered) {
    fmt::print(stderr, "veltra-bindgen: {}\n", rendered.error().message);
    return 1;
  }
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (ec) {
    fmt::print(stderr, "veltra-bindgen: cannot create {}: {}\n", directory.string(), ec.message());
    return 1;
  }
  const std::pair<std::string_view, const std::string*> files[] = {
      {bindings::kTypesFileName, &rendered->types_ts}, {bindings::kCommandsFileName, &rendered->commands_ts}};
  for (const auto& [name, text] : files) {
    auto written = base::write_file_atomically(directory / name, *text);
    if (!written) {
      fmt::print(stderr, "veltra-bindgen: {}\n", written.error().message);
      return 1;
    }
  }
  return 0;
}
