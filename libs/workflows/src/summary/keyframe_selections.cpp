// Removal of keyframe selections from a summary's section options (see the header).
#include "veltra/workflows/summary/keyframe_selections.hpp"

#include <string>

namespace veltra::workflows {

void drop_keyframe_selections(std::vector<nlohmann::json>& selections) {
  std::erase_if(selections, [](const nlohmann::json& entry) {
    if (!entry.is_object()) return false;
    const auto section = entry.find("section");
    return section != entry.end() && section->is_string() &&
           section->get_ref<const std::string&>() == "identify_keyframes";
  });
}

}  // namespace veltra::workflows
