#include "veltra/base/files/path_containment.hpp"

namespace veltra::base {

bool path_lies_within(const std::filesystem::path& root, const std::filesystem::path& path) {
  auto p = path.begin();
  for (const std::filesystem::path& part : root) {
    if (part.empty()) continue;
    while (p != path.end() && p->empty()) ++p;
    if (p == path.end() || *p != part) return false;
    ++p;
  }
  return true;
}

}  // namespace veltra::base
