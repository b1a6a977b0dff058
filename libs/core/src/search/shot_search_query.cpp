// Checks, query text and embedding of the shot search.
#include "veltra/core/search/shot_search_query.hpp"

#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/text/unicode.hpp"

namespace veltra::core {

std::string shot_search_error(std::string_view key, std::string_view message) {
  return base::translate_with_args(key, std::nullopt, {{"error", message}});
}

base::Result<void> validate_shot_search_request(std::int64_t video_id, std::string_view query, std::uint32_t limit) {
  if (video_id < 1) return base::fail(base::translate("rust.search.shot.error.invalid_video_id"));
  if (base::trim_white_space(query).empty()) return base::fail(base::translate("rust.search.shot.error.empty_query"));
  if (limit < 1 || limit > shot_search_max_limit) {
    return base::fail(base::translate_with_args("rust.search.shot.error.invalid_limit", std::nullopt, {{"max", "200"}}));
  }
  return {};
}

bool is_embedding_gemma_model(std::string_view model_file) {
  constexpr std::string_view prefix = "embeddinggemma-2-";
  if (model_file.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = model_file[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

std::string shot_search_query_text(std::string_view model_file, std::string_view query) {
  if (is_embedding_gemma_model(model_file)) return "task: search result | query: " + std::string(query);
  return std::string(query);
}

base::Result<std::vector<float>> embed_shot_search_query(TextEmbedder* embedder, std::string_view model_file,
                                                         std::string_view query) {
  constexpr std::string_view key = "rust.search.shot.error.embedding_failed";
  if (embedder == nullptr) return base::fail(shot_search_error(key, "text embedding is not available in this build yet"));
  auto embedding = embedder->embed_text(model_file, shot_search_query_text(model_file, query));
  if (!embedding) return base::fail(shot_search_error(key, embedding.error().message));
  return embedding;
}

}  // namespace veltra::core
