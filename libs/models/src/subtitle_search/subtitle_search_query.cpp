// Candidate lines and facets of the workspace subtitle search (see the header for the invariants).
#include "veltra/models/subtitle_search/subtitle_search_query.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/text/unicode.hpp"

namespace veltra::models {
namespace {

// Parameters: ?1 and ?2 the excluded sound events, ?3 the workspace, ?4 only highlights (0 or 1).
// The latest transcript of every media file of the workspace is ranked once, in the first CTE; the
// per-line subqueries read a line's regions through its `vad_ids` and its file's sound events and
// highlights through the (video_id, ...) indexes. The overlap test compares seconds times 1000.0,
// which no index can serve; so the sound events are first narrowed to an index range on start_time
// that holds every overlapping event: those starting before the line ends and at most the file's
// longest event before the line starts (second CTE), each bound widened by a millisecond so that
// rounding never drops a match. The exact test then decides.
constexpr std::string_view kSearchSql = R"sql(
WITH latest_transcripts AS (
  SELECT ranked.id, ranked.media_file_id FROM (
    SELECT transcripts.id, transcripts.media_file_id,
           ROW_NUMBER() OVER (PARTITION BY transcripts.media_file_id
                              ORDER BY transcripts.updated_at DESC, transcripts.id DESC) AS rank
    FROM transcripts JOIN media_files ON media_files.id = transcripts.media_file_id
    WHERE media_files.project_space_id = ?3
  ) AS ranked
  WHERE ranked.rank = 1
),
longest_events AS (
  SELECT soundevents.video_id, MAX(soundevents.end_time - soundevents.start_time) AS length
  FROM soundevents JOIN media_files ON media_files.id = soundevents.video_id
  WHERE media_files.project_space_id = ?3
  GROUP BY soundevents.video_id
)
SELECT
  transcript_segments.id AS segment_id,
  media_files.id AS media_file_id,
  COALESCE(relative_path.metadata_value, media_files.file_name) AS relative_path,
  media_files.file_name AS file_name,
  transcript_segments.start_ms AS start_ms,
  transcript_segments.end_ms AS end_ms,
  transcript_segments.text AS text,
  transcript_segments.speaker_id AS speaker_id,
  speakers.display_name AS speaker_name,
  (SELECT json_group_array(DISTINCT vads.emotion ORDER BY vads.emotion)
     FROM json_each(transcript_segments.vad_ids) AS vad_ref
     JOIN vads ON vads.id = vad_ref.value
    WHERE vads.emotion IS NOT NULL AND TRIM(vads.emotion) <> '') AS emotions_json,
  (SELECT json_group_array(json_object('id', events.event_id, 'label', events.label)
                           ORDER BY events.label, events.event_id)
     FROM (SELECT DISTINCT soundevents.event_id, soundevents.label
             FROM soundevents
            WHERE soundevents.video_id = media_files.id
              AND soundevents.start_time < (transcript_segments.end_ms + 1) / 1000.0
              AND soundevents.start_time > (transcript_segments.start_ms - 1) / 1000.0 - longest_events.length
              AND soundevents.event_id NOT IN (?1, ?2)
              AND soundevents.start_time * 1000.0 < transcript_segments.end_ms
              AND soundevents.end_time * 1000.0 > transcript_segments.start_ms) AS events) AS audio_events_json
FROM latest_transcripts
JOIN transcript_segments ON transcript_segments.transcript_id = latest_transcripts.id
JOIN media_files ON media_files.id = latest_transcripts.media_file_id
LEFT JOIN media_file_metadata AS relative_path
  ON relative_path.media_file_id = media_files.id AND relative_path.metadata_key = 'relative_path'
LEFT JOIN speakers ON speakers.id = transcript_segments.speaker_id
LEFT JOIN longest_events ON longest_events.video_id = media_files.id
WHERE (?4 = 0 OR EXISTS (
        SELECT 1 FROM highlights
         WHERE highlights.video_id = media_files.id
           AND highlights.selected = 1
           AND highlights.start_time * 1000.0 < transcript_segments.end_ms
           AND highlights.end_time * 1000.0 > transcript_segments.start_ms))
ORDER BY relative_path, transcript_segments.start_ms, transcript_segments.id
)sql";

constexpr std::string_view kSpeakerFacetsSql =
    "SELECT speakers.id, speakers.display_name FROM speakers "
    "WHERE speakers.project_space_id = ? AND speakers.voice_profile_json IS NOT NULL "
    "AND TRIM(speakers.voice_profile_json) <> '' "
    "ORDER BY speakers.display_name COLLATE NOCASE, speakers.id";

constexpr std::string_view kEmotionFacetsSql =
    "SELECT DISTINCT vads.emotion FROM vads JOIN media_files ON media_files.id = vads.video_id "
    "WHERE media_files.project_space_id = ? AND vads.emotion IS NOT NULL AND TRIM(vads.emotion) <> '' "
    "ORDER BY vads.emotion";

constexpr std::string_view kAudioEventFacetsSql =
    "SELECT soundevents.event_id, MIN(soundevents.label) FROM soundevents "
    "JOIN media_files ON media_files.id = soundevents.video_id "
    "WHERE media_files.project_space_id = ? AND soundevents.event_id NOT IN (?, ?) "
    "GROUP BY soundevents.event_id ORDER BY MIN(soundevents.label), soundevents.event_id";

struct EmotionEntry {
  std::string_view label;
  std::string_view code;
};

constexpr std::array<EmotionEntry, 8> kEmotionTable = {{
    {"eu", "eu"},
    {"neu", "eu"},
    {"neutral", "eu"},
    {"hap", "hap"},
    {"happy", "hap"},
    {"ang", "ang"},
    {"angry", "ang"},
    {"sad", "sad"},
}};

// Positions of the search statement's columns, found by name once per statement.
struct SearchColumns {
  int segment_id = 0;
  int media_file_id = 0;
  int relative_path = 0;
  int file_name = 0;
  int start_ms = 0;
  int end_ms = 0;
  int text = 0;
  int speaker_id = 0;
  int speaker_name = 0;
  int emotions_json = 0;
  int audio_events_json = 0;
};

base::Result<SearchColumns> find_search_columns(const base::Row& row) {
  SearchColumns columns;
  const std::pair<std::string_view, int*> names[] = {
      {"emotions_json", &columns.emotions_json}, {"audio_events_json", &columns.audio_events_json},
      {"segment_id", &columns.segment_id},       {"media_file_id", &columns.media_file_id},
      {"relative_path", &columns.relative_path}, {"file_name", &columns.file_name},
      {"start_ms", &columns.start_ms},           {"end_ms", &columns.end_ms},
      {"text", &columns.text},                   {"speaker_id", &columns.speaker_id},
      {"speaker_name", &columns.speaker_name},
  };
  for (const auto& [name, index] : names) {
    auto found = row.column_index(name);
    if (!found) return std::unexpected(found.error());
    *index = *found;
  }
  return columns;
}

template <class T>
base::Result<T> read_json_column(const base::Row& row, int column) {
  auto text = row.get<std::string_view>(column);
  if (!text) return std::unexpected(text.error());
  auto value = base::read_record_from_text<T>(*text);
  if (!value) return base::fail(value.error().text());
  return std::move(*value);
}

base::Result<SubtitleSearchRow> decode_search_row(const base::Row& row, const SearchColumns& columns) {
  auto emotions = read_json_column<std::vector<std::string>>(row, columns.emotions_json);
  if (!emotions) return std::unexpected(emotions.error());
  auto audio_events = read_json_column<std::vector<SubtitleSearchAudioEvent>>(row, columns.audio_events_json);
  if (!audio_events) return std::unexpected(audio_events.error());

  SubtitleSearchRow decoded;
  auto read = [&row](int column, auto& field) -> base::Result<void> {
    auto value = row.get<std::remove_reference_t<decltype(field)>>(column);
    if (!value) return std::unexpected(value.error());
    field = std::move(*value);
    return {};
  };
  for (auto ok : {read(columns.segment_id, decoded.segment_id), read(columns.media_file_id, decoded.media_file_id),
                  read(columns.relative_path, decoded.relative_path), read(columns.file_name, decoded.file_name),
                  read(columns.start_ms, decoded.start_ms), read(columns.end_ms, decoded.end_ms),
                  read(columns.text, decoded.text), read(columns.speaker_id, decoded.speaker_id),
                  read(columns.speaker_name, decoded.speaker_name)}) {
    if (!ok) return std::unexpected(ok.error());
  }
  decoded.emotions = normalize_emotion_codes(*emotions);
  decoded.audio_events = std::move(*audio_events);
  return decoded;
}

}  // namespace

std::optional<std::string_view> emotion_code(std::string_view label) {
  std::string lowered(base::trim_white_space(label));
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const EmotionEntry& entry : kEmotionTable) {
    if (entry.label == lowered) return entry.code;
  }
  return std::nullopt;
}

std::vector<std::string> normalize_emotion_codes(std::span<const std::string> labels) {
  std::vector<std::string> codes;
  for (const std::string& label : labels) {
    if (auto code = emotion_code(label)) codes.emplace_back(*code);
  }
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  return codes;
}

bool matches_subtitle_search_filter(const SubtitleSearchRow& row, const SubtitleSearchFilter& filter) {
  if (filter.speaker_id && row.speaker_id != filter.speaker_id) return false;
  if (filter.emotion) {
    const auto code = emotion_code(*filter.emotion);
    if (!code || std::find(row.emotions.begin(), row.emotions.end(), *code) == row.emotions.end()) return false;
  }
  if (filter.audio_event_id) {
    const bool found = std::any_of(row.audio_events.begin(), row.audio_events.end(),
                                   [&](const SubtitleSearchAudioEvent& event) { return event.id == *filter.audio_event_id; });
    if (!found) return false;
  }
  return true;
}

base::Result<SubtitleSearchRow> decode_subtitle_search_row(const base::Row& row) {
  auto columns = find_search_columns(row);
  if (!columns) return std::unexpected(columns.error());
  return decode_search_row(row, *columns);
}

base::Result<base::Connection> open_subtitle_search_database(const std::filesystem::path& path) {
  auto prepared = base::prepare_database(path, base::MAIN_SCHEMA_SQL);
  if (!prepared) return std::unexpected(prepared.error());
  return base::Connection::open(path, {.create_if_missing = true});
}

base::Result<std::vector<SubtitleSearchRow>> search_subtitle_segments_query(const std::filesystem::path& path,
                                                                            std::int64_t project_space_id,
                                                                            const SubtitleSearchFilter& filter) {
  auto connection = open_subtitle_search_database(path);
  if (!connection) return std::unexpected(connection.error());
  auto statement = connection->prepare(kSearchSql);
  if (!statement) return std::unexpected(statement.error());
  statement->bind_all(kSpeechEventId, kSilenceEventId, project_space_id, filter.only_highlights ? 1 : 0);
  std::vector<SubtitleSearchRow> rows;
  std::optional<SearchColumns> columns;
  auto ran = statement->for_each([&](const base::Row& row) -> base::Result<void> {
    if (!columns) {
      auto found = find_search_columns(row);
      if (!found) return std::unexpected(found.error());
      columns = *found;
    }
    auto decoded = decode_search_row(row, *columns);
    if (!decoded) return std::unexpected(decoded.error());
    if (matches_subtitle_search_filter(*decoded, filter)) rows.push_back(std::move(*decoded));
    return {};
  });
  if (!ran) return std::unexpected(ran.error());
  return rows;
}

base::Result<SubtitleSearchFacets> list_subtitle_search_facets(const std::filesystem::path& path,
                                                               std::int64_t project_space_id) {
  auto connection = open_subtitle_search_database(path);
  if (!connection) return std::unexpected(connection.error());
  SubtitleSearchFacets facets;

  auto speakers = connection->prepare(kSpeakerFacetsSql);
  if (!speakers) return std::unexpected(speakers.error());
  auto speaker_rows =
      speakers->bind_all(project_space_id).fetch_all([](const base::Row& row) -> base::Result<SubtitleSearchSpeakerFacet> {
        auto columns = row.columns<std::int64_t, std::string>();
        if (!columns) return std::unexpected(columns.error());
        return SubtitleSearchSpeakerFacet{std::get<0>(*columns), std::move(std::get<1>(*columns))};
      });
  if (!speaker_rows) return std::unexpected(speaker_rows.error());
  facets.speakers = std::move(*speaker_rows);

  auto emotions = connection->prepare(kEmotionFacetsSql);
  if (!emotions) return std::unexpected(emotions.error());
  auto labels = emotions->bind_all(project_space_id).fetch_all([](const base::Row& row) { return row.get<std::string>(0); });
  if (!labels) return std::unexpected(labels.error());
  facets.emotions = normalize_emotion_codes(*labels);

  auto events = connection->prepare(kAudioEventFacetsSql);
  if (!events) return std::unexpected(events.error());
  auto event_rows = events->bind_all(project_space_id, kSpeechEventId, kSilenceEventId)
                        .fetch_all([](const base::Row& row) -> base::Result<SubtitleSearchAudioEvent> {
                          auto columns = row.columns<std::string, std::string>();
                          if (!columns) return std::unexpected(columns.error());
                          return SubtitleSearchAudioEvent{std::move(std::get<0>(*columns)), std::move(std::get<1>(*columns))};
                        });
  if (!event_rows) return std::unexpected(event_rows.error());
  facets.audio_events = std::move(*event_rows);
  return facets;
}

}  // namespace veltra::models
