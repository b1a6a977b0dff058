-- Main schema: the application database and every workspace database.
-- Every statement can run again without effect, so the script runs on every preparation of a file.
-- It never changes an existing table: older layouts are brought up to date by the migration pass.
-- Conventions: row ids are INTEGER PRIMARY KEY AUTOINCREMENT unless stated; created_at/updated_at
-- are whole seconds since 1970 (task_executions: milliseconds); flags are INTEGER 0 or 1; JSON is
-- TEXT; rows that belong to another row are deleted with it, mere references are cleared.
PRAGMA foreign_keys = ON;

-- Workspaces. The application database lists every workspace; a workspace database keeps its own row.
CREATE TABLE IF NOT EXISTS project_spaces (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    -- the workspace folder; one row per folder
    local_path TEXT NOT NULL UNIQUE,
    description TEXT,
    cover_image_path TEXT,
    color TEXT,
    -- 1 = archived; lists of workspaces show rows with 0 only
    is_archived INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    -- lists order by it, newest first
    updated_at INTEGER NOT NULL DEFAULT (unixepoch())
);

-- Media files of a workspace.
CREATE TABLE IF NOT EXISTS media_files (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    project_space_id INTEGER NOT NULL,
    -- one row per path
    file_path TEXT NOT NULL UNIQUE,
    file_name TEXT NOT NULL,
    file_extension TEXT,
    media_type TEXT NOT NULL,
    mime_type TEXT,
    file_size_bytes INTEGER,
    duration_ms INTEGER,
    -- proxy video made by media indexing
    proxy_video_path TEXT,
    summary TEXT,
    checksum_sha256 TEXT,
    import_source TEXT,
    imported_at INTEGER NOT NULL DEFAULT (unixepoch()),
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
    FOREIGN KEY (project_space_id) REFERENCES project_spaces(id) ON DELETE CASCADE
);

-- Key and value pairs per media file; one value per key and file.
CREATE TABLE IF NOT EXISTS media_file_metadata (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    media_file_id INTEGER NOT NULL,
    metadata_key TEXT NOT NULL,
    metadata_value TEXT,
    -- how to read the value
    value_type TEXT NOT NULL DEFAULT 'text',
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
    UNIQUE (media_file_id, metadata_key),
    FOREIGN KEY (media_file_id) REFERENCES media_files(id) ON DELETE CASCADE
);

-- Transcription results of media files.
CREATE TABLE IF NOT EXISTS transcripts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    project_space_id INTEGER NOT NULL,
    media_file_id INTEGER NOT NULL,
    language TEXT,
    task_type TEXT NOT NULL DEFAULT 'transcription',
    -- recogniser that produced it, and its version
    engine_name TEXT,
    engine_version TEXT,
    status TEXT NOT NULL DEFAULT 'pending',
    plain_text TEXT,
    -- the recogniser's result as JSON
    raw_result_json TEXT,
    started_at INTEGER,
    completed_at INTEGER,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
    FOREIGN KEY (project_space_id) REFERENCES project_spaces(id) ON DELETE CASCADE,
    FOREIGN KEY (media_file_id) REFERENCES media_files(id) ON DELETE CASCADE
);

-- Lines of a transcript; times in milliseconds; one line per position in the transcript.
CREATE TABLE IF NOT EXISTS transcript_segments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    transcript_id INTEGER NOT NULL,
    speaker_id INTEGER,
    segment_index INTEGER NOT NULL,
    start_ms INTEGER NOT NULL,
    end_ms INTEGER NOT NULL,
    text TEXT NOT NULL,
    -- the line's words with their timings, JSON
    words_json TEXT,
    -- JSON array of the ids of the voice-activity segments (vads) that overlap the line
    vad_ids TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(vad_ids) AND json_type(vad_ids) = 'array'),
    confidence REAL,
    language TEXT,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
    UNIQUE (transcript_id, segment_index),
    FOREIGN KEY (transcript_id) REFERENCES transcripts(id) ON DELETE CASCADE,
    FOREIGN KEY (speaker_id) REFERENCES speakers(id) ON DELETE SET NULL
);

-- Translated text of transcript lines; one translation per line and language.
CREATE TABLE IF NOT EXISTS subtitle_translations (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    source_transcript_id INTEGER NOT NULL,
    source_segment_id INTEGER NOT NULL,
    target_language TEXT NOT NULL,
    text TEXT NOT NULL,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
    UNIQUE (source_segment_id, target_language),
    FOREIGN KEY (source_transcript_id) REFERENCES transcripts(id) ON DELETE CASCADE,
    FOREIGN KEY (source_segment_id) REFERENCES transcript_segments(id) ON DELETE CASCADE
);

CREATE INDEX IF NOT EXISTS idx_subtitle_translations_transcript_language
    ON subtitle_translations(source_transcript_id, target_language);

-- Text ranges removed from transcript lines: by hand, as a duplicate or as a filler.
CREATE TABLE IF NOT EXISTS transcript_deleted_text_ranges (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    transcript_id INTEGER NOT NULL,
    segment_id INTEGER NOT NULL,
    start_offset INTEGER NOT NULL,
    end_offset INTEGER NOT NULL,
    text TEXT NOT NULL,
    removal_type TEXT NOT NULL DEFAULT 'manual' CHECK (removal_type IN ('manual', 'duplicate', 'filler')),
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
    UNIQUE (transcript_id, segment_id, start_offset, end_offset),
    FOREIGN KEY (transcript_id) REFERENCES transcripts(id) ON DELETE CASCADE,
    FOREIGN KEY (segment_id) REFERENCES transcript_segments(id) ON DELETE CASCADE
);

-- Deleted gaps of a transcript, one row per transcript and key.
CREATE TABLE IF NOT EXISTS transcript_deleted_gaps (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    transcript_id INTEGER NOT NULL,
    gap_key TEXT NOT NULL,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
    UNIQUE (transcript_id, gap_key),
    FOREIGN KEY (transcript_id) REFERENCES transcripts(id) ON DELETE CASCADE
);

-- Highlighted text ranges of transcript lines, optionally tagged.
CREATE TABLE IF NOT EXISTS transcript_highlighted_text_ranges (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    transcript_id INTEGER NOT NULL,
    segment_id INTEGER NOT NULL,
    tag_id INTEGER,
    start_offset INTEGER NOT NULL,
    end_offset INTEGER NOT NULL,
    text TEXT NOT NULL,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
    UNIQUE (transcript_id, segment_id, start_offset, end_offset),
    FOREIGN KEY (transcript_id) REFERENCES transcripts(id) ON DELETE CASCADE,
    FOREIGN KEY (segment_id) REFERENCES transcript_segments(id) ON DELETE CASCADE,
    FOREIGN KEY (tag_id) REFERENCES tags(id) ON DELETE SET NULL
);

-- Start and end times set for deleted or highlighted regions on the timeline.
CREATE TABLE IF NOT EXISTS transcript_timeline_region_times (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    transcript_id INTEGER NOT NULL,
    region_type TEXT NOT NULL CHECK (region_type IN ('deleted', 'highlighted')),
    region_id TEXT NOT NULL,
    start_ms INTEGER NOT NULL,
    end_ms INTEGER NOT NULL,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
    UNIQUE (transcript_id, region_type, region_id),
    FOREIGN KEY (transcript_id) REFERENCES transcripts(id) ON DELETE CASCADE
);

-- Voice-activity segments of a media file; times in seconds; the id is a plain integer key.
CREATE TABLE IF NOT EXISTS vads (
    id INTEGER PRIMARY KEY,
    video_id INTEGER NOT NULL,
    transcript_id INTEGER,
    segment_index INTEGER NOT NULL,
    start_time REAL NOT NULL,
    end_time REAL NOT NULL,
    speaker_id INTEGER,
    confidence REAL,
    channel_index INTEGER,
    emotion TEXT,
    emotion_confidence REAL,
    valence REAL,
    arousal REAL,
    dominance REAL,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    CHECK (end_time >= start_time),
    CHECK (confidence IS NULL OR (confidence >= 0.0 AND confidence <= 1.0)),
    CHECK (emotion_confidence IS NULL OR (emotion_confidence >= 0.0 AND emotion_confidence <= 1.0)),
    UNIQUE (video_id, segment_index),
    FOREIGN KEY (video_id) REFERENCES media_files(id) ON DELETE CASCADE,
    FOREIGN KEY (transcript_id) REFERENCES transcripts(id) ON DELETE SET NULL,
    FOREIGN KEY (speaker_id) REFERENCES speakers(id) ON DELETE SET NULL
);

-- Tags of a workspace; names are unique per workspace.
CREATE TABLE IF NOT EXISTS tags (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    project_space_id INTEGER,
    name TEXT NOT NULL,
    color TEXT,
    description TEXT,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
    UNIQUE (project_space_id, name),
    FOREIGN KEY (project_space_id) REFERENCES project_spaces(id) ON DELETE CASCADE
);

-- Speakers of a workspace; display names are unique per workspace.
CREATE TABLE IF NOT EXISTS speakers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    project_space_id INTEGER,
    display_name TEXT NOT NULL,
    speaker_code TEXT,
    face_image_path TEXT,
    face_embedding_json TEXT,
    voice_profile_json TEXT,
    notes TEXT,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
    UNIQUE (project_space_id, display_name),
    FOREIGN KEY (project_space_id) REFERENCES project_spaces(id) ON DELETE CASCADE
);

-- Sound events detected in a media file; times in seconds.
CREATE TABLE IF NOT EXISTS soundevents (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    video_id INTEGER NOT NULL,
    start_time REAL NOT NULL,
    end_time REAL NOT NULL,
    -- identifier and numeric index of the event's label
    event_id TEXT NOT NULL,
    event_index INTEGER NOT NULL,
    label TEXT NOT NULL,
    confidence REAL NOT NULL,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    CHECK (end_time > start_time),
    CHECK (confidence >= 0.0 AND confidence <= 1.0),
    UNIQUE (video_id, start_time, end_time, event_id),
    FOREIGN KEY (video_id) REFERENCES media_files(id) ON DELETE CASCADE
);

-- Catalogue of the sound-event labels the detector knows.
CREATE TABLE IF NOT EXISTS sound_event_labels (
    -- index of the label in the detection model
    model_index INTEGER PRIMARY KEY,
    -- AudioSet ontology identifier
    audioset_id TEXT NOT NULL UNIQUE,
    english_name TEXT NOT NULL,
    chinese_name TEXT NOT NULL,
    category TEXT NOT NULL CHECK (category IN (
        'speech', 'human', 'music', 'animal', 'vehicle', 'machine',
        'household', 'nature', 'impact', 'alarm', 'crowd', 'other'
    )),
    -- score a detection must reach
    threshold REAL NOT NULL DEFAULT 0.55 CHECK (threshold >= 0.0 AND threshold <= 1.0),
    -- 1 = offered in search
    searchable INTEGER NOT NULL DEFAULT 1 CHECK (searchable IN (0, 1)),
    -- 1 = in use
    enabled INTEGER NOT NULL DEFAULT 1 CHECK (enabled IN (0, 1))
);

-- Ranked, explainable highlight spans of a media file, independent of shots; times in seconds.
CREATE TABLE IF NOT EXISTS highlights (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    video_id INTEGER NOT NULL,
    start_time REAL NOT NULL,
    end_time REAL NOT NULL,
    -- overall score, 0 to 1
    score REAL NOT NULL,
    highlight_type TEXT NOT NULL,
    title TEXT,
    -- why it was chosen
    reason TEXT,
    content_score REAL NOT NULL DEFAULT 0,
    emotion_score REAL NOT NULL DEFAULT 0,
    audio_score REAL NOT NULL DEFAULT 0,
    visual_score REAL NOT NULL DEFAULT 0,
    novelty_score REAL NOT NULL DEFAULT 0,
    context_score REAL NOT NULL DEFAULT 0,
    social_score REAL NOT NULL DEFAULT 0,
    reaction_score REAL NOT NULL DEFAULT 0,
    -- who made it; automatic detection writes auto or llm
    source TEXT NOT NULL DEFAULT 'auto',
    -- 1 = chosen by the user
    selected INTEGER NOT NULL DEFAULT 0 CHECK (selected IN (0, 1)),
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
    CHECK (end_time > start_time),
    CHECK (score >= 0.0 AND score <= 1.0),
    FOREIGN KEY (video_id) REFERENCES media_files(id) ON DELETE CASCADE
);

CREATE INDEX IF NOT EXISTS idx_highlights_video_score ON highlights(video_id, score DESC, start_time ASC);

-- Durable task executions (the task queue, application database); timestamps in milliseconds.
-- The task queue creates this table with the same statement and adds its further columns itself.
CREATE TABLE IF NOT EXISTS task_executions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    project_space_id INTEGER,
    media_file_id INTEGER,
    task_type TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'pending',
    engine_name TEXT,
    parameters_json TEXT,
    result_json TEXT,
    error_message TEXT,
    progress REAL,
    queued_at INTEGER,
    started_at INTEGER,
    completed_at INTEGER,
    created_at INTEGER NOT NULL DEFAULT (unixepoch() * 1000),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch() * 1000),
    FOREIGN KEY (project_space_id) REFERENCES project_spaces(id) ON DELETE SET NULL,
    FOREIGN KEY (media_file_id) REFERENCES media_files(id) ON DELETE SET NULL
);

-- Online or local source videos. A URL identifies a platform video independently of its downloaded
-- local file, and a video's notes stay when a temporary media file is removed.
CREATE TABLE IF NOT EXISTS source_videos (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    project_space_id INTEGER NOT NULL,
    platform TEXT NOT NULL CHECK (platform IN ('bilibili', 'youtube', 'local', 'xiaohongshu', 'douyin', 'kuaishou', 'xiaoyuzhou')),
    -- the platform's id of the video
    remote_video_id TEXT,
    -- the video's normalised URL; unique per workspace and platform
    canonical_url TEXT NOT NULL,
    title TEXT,
    creator_name TEXT,
    description TEXT,
    thumbnail_url TEXT,
    duration_ms INTEGER CHECK (duration_ms IS NULL OR duration_ms >= 0),
    published_at INTEGER,
    content_status TEXT NOT NULL DEFAULT 'pending' CHECK (content_status IN ('pending', 'available', 'unavailable', 'failed')),
    content_error_code TEXT,
    content_checked_at INTEGER,
    media_file_id INTEGER,
    metadata_json TEXT CHECK (metadata_json IS NULL OR json_valid(metadata_json)),
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
    UNIQUE (project_space_id, platform, canonical_url),
    FOREIGN KEY (project_space_id) REFERENCES project_spaces(id) ON DELETE CASCADE,
    FOREIGN KEY (media_file_id) REFERENCES media_files(id) ON DELETE SET NULL
);

CREATE UNIQUE INDEX IF NOT EXISTS idx_source_videos_remote_identity
    ON source_videos(project_space_id, platform, remote_video_id) WHERE remote_video_id IS NOT NULL;
CREATE INDEX IF NOT EXISTS idx_source_videos_media_file_id ON source_videos(media_file_id);
CREATE INDEX IF NOT EXISTS idx_source_videos_project_created ON source_videos(project_space_id, created_at DESC);

-- One submission of links; its items are independent tasks.
CREATE TABLE IF NOT EXISTS url_import_batches (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    project_space_id INTEGER NOT NULL,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
    FOREIGN KEY (project_space_id) REFERENCES project_spaces(id) ON DELETE CASCADE
);

CREATE INDEX IF NOT EXISTS idx_url_import_batches_project_created ON url_import_batches(project_space_id, created_at DESC);

-- One link of a submission. task_execution_id points into the task queue of the application
-- database, a different file, so no foreign key enforces it.
CREATE TABLE IF NOT EXISTS url_import_batch_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    batch_id INTEGER NOT NULL,
    -- position in the batch, from 0
    item_index INTEGER NOT NULL CHECK (item_index >= 0),
    display_url TEXT,
    -- hash of the submitted input
    input_hash TEXT NOT NULL,
    validation_status TEXT NOT NULL DEFAULT 'pending' CHECK (validation_status IN ('pending', 'accepted', 'duplicate', 'invalid')),
    source_video_id INTEGER,
    task_execution_id INTEGER,
    error_code TEXT,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
    UNIQUE (batch_id, item_index),
    FOREIGN KEY (batch_id) REFERENCES url_import_batches(id) ON DELETE CASCADE,
    FOREIGN KEY (source_video_id) REFERENCES source_videos(id) ON DELETE SET NULL
);

CREATE INDEX IF NOT EXISTS idx_url_import_batch_items_source ON url_import_batch_items(source_video_id);
CREATE INDEX IF NOT EXISTS idx_url_import_batch_items_task ON url_import_batch_items(task_execution_id);

-- AI notes of a source video, with revisions: regeneration creates a new revision instead of
-- overwriting a published note. Only a completed note may be current, one per video, kind and language.
CREATE TABLE IF NOT EXISTS video_notes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    source_video_id INTEGER NOT NULL,
    transcript_id INTEGER,
    title TEXT,
    note_type TEXT NOT NULL DEFAULT 'full_summary' CHECK (note_type IN ('full_summary', 'highlights', 'visual_summary', 'custom')),
    output_language TEXT NOT NULL DEFAULT 'zh',
    -- revision number from 1; unique per video, kind and language
    revision INTEGER NOT NULL CHECK (revision > 0),
    status TEXT NOT NULL DEFAULT 'generating' CHECK (status IN ('generating', 'completed', 'failed')),
    overview TEXT,
    model_name TEXT,
    model_version TEXT,
    prompt_version TEXT,
    input_fingerprint TEXT,
    options_json TEXT,
    is_current INTEGER NOT NULL DEFAULT 0 CHECK (is_current IN (0, 1)),
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
    completed_at INTEGER,
    CHECK (is_current = 0 OR status = 'completed'),
    UNIQUE (source_video_id, note_type, output_language, revision),
    FOREIGN KEY (source_video_id) REFERENCES source_videos(id) ON DELETE CASCADE,
    FOREIGN KEY (transcript_id) REFERENCES transcripts(id) ON DELETE SET NULL
);

CREATE UNIQUE INDEX IF NOT EXISTS idx_video_notes_current
    ON video_notes(source_video_id, note_type, output_language) WHERE is_current = 1;

-- Chapters of a note; times in milliseconds.
CREATE TABLE IF NOT EXISTS video_note_chapters (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    note_id INTEGER NOT NULL,
    chapter_index INTEGER NOT NULL CHECK (chapter_index >= 0),
    title TEXT NOT NULL,
    start_ms INTEGER NOT NULL CHECK (start_ms >= 0),
    end_ms INTEGER NOT NULL CHECK (end_ms > start_ms),
    UNIQUE (note_id, chapter_index),
    FOREIGN KEY (note_id) REFERENCES video_notes(id) ON DELETE CASCADE
);

CREATE INDEX IF NOT EXISTS idx_video_note_chapters_note_time ON video_note_chapters(note_id, start_ms);

-- Points of a chapter.
CREATE TABLE IF NOT EXISTS video_note_points (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    chapter_id INTEGER NOT NULL,
    point_index INTEGER NOT NULL CHECK (point_index >= 0),
    point_type TEXT NOT NULL DEFAULT 'key_point' CHECK (point_type IN ('key_point', 'highlight', 'question')),
    content TEXT NOT NULL,
    -- time the point refers to, milliseconds
    anchor_ms INTEGER NOT NULL CHECK (anchor_ms >= 0),
    UNIQUE (chapter_id, point_index),
    FOREIGN KEY (chapter_id) REFERENCES video_note_chapters(id) ON DELETE CASCADE
);

-- Transcript evidence cited for a point. Text and time survive re-transcription; a NULL segment id
-- means the cited line was deleted and the evidence needs review.
CREATE TABLE IF NOT EXISTS video_note_evidence (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    point_id INTEGER NOT NULL,
    evidence_type TEXT NOT NULL CHECK (evidence_type = 'transcript'),
    transcript_segment_id INTEGER,
    start_ms INTEGER NOT NULL CHECK (start_ms >= 0),
    end_ms INTEGER NOT NULL CHECK (end_ms > start_ms),
    evidence_text TEXT NOT NULL,
    FOREIGN KEY (point_id) REFERENCES video_note_points(id) ON DELETE CASCADE,
    FOREIGN KEY (transcript_segment_id) REFERENCES transcript_segments(id) ON DELETE SET NULL
);

CREATE INDEX IF NOT EXISTS idx_video_note_evidence_point ON video_note_evidence(point_id);
CREATE INDEX IF NOT EXISTS idx_video_note_evidence_transcript ON video_note_evidence(transcript_segment_id);

-- Terms explained by a note.
CREATE TABLE IF NOT EXISTS video_note_terms (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    note_id INTEGER NOT NULL,
    term_index INTEGER NOT NULL CHECK (term_index >= 0),
    name TEXT NOT NULL,
    explanation TEXT NOT NULL,
    -- time of its first mention, milliseconds
    anchor_ms INTEGER NOT NULL CHECK (anchor_ms >= 0),
    transcript_segment_id INTEGER,
    UNIQUE (note_id, term_index),
    FOREIGN KEY (note_id) REFERENCES video_notes(id) ON DELETE CASCADE,
    FOREIGN KEY (transcript_segment_id) REFERENCES transcript_segments(id) ON DELETE SET NULL
);

CREATE INDEX IF NOT EXISTS idx_media_files_project_space_id ON media_files(project_space_id);
CREATE INDEX IF NOT EXISTS idx_media_file_metadata_media_file_id ON media_file_metadata(media_file_id);
CREATE INDEX IF NOT EXISTS idx_transcripts_media_file_id ON transcripts(media_file_id);
CREATE INDEX IF NOT EXISTS idx_transcripts_project_space_id ON transcripts(project_space_id);
CREATE INDEX IF NOT EXISTS idx_transcript_segments_transcript_id ON transcript_segments(transcript_id);
CREATE INDEX IF NOT EXISTS idx_transcript_segments_speaker_id ON transcript_segments(speaker_id);
CREATE INDEX IF NOT EXISTS idx_transcript_deleted_text_ranges_transcript_id ON transcript_deleted_text_ranges(transcript_id);
CREATE INDEX IF NOT EXISTS idx_transcript_deleted_text_ranges_segment_id ON transcript_deleted_text_ranges(segment_id);
CREATE INDEX IF NOT EXISTS idx_transcript_deleted_gaps_transcript_id ON transcript_deleted_gaps(transcript_id);
CREATE INDEX IF NOT EXISTS idx_transcript_highlighted_text_ranges_transcript_id ON transcript_highlighted_text_ranges(transcript_id);
CREATE INDEX IF NOT EXISTS idx_transcript_highlighted_text_ranges_segment_id ON transcript_highlighted_text_ranges(segment_id);
CREATE INDEX IF NOT EXISTS idx_tags_project_space_id ON tags(project_space_id);
CREATE INDEX IF NOT EXISTS idx_speakers_project_space_id ON speakers(project_space_id);
CREATE INDEX IF NOT EXISTS idx_soundevents_video_id_time ON soundevents(video_id, start_time, end_time);
CREATE INDEX IF NOT EXISTS idx_soundevents_label ON soundevents(label);
CREATE INDEX IF NOT EXISTS idx_sound_event_labels_category ON sound_event_labels(category);
CREATE INDEX IF NOT EXISTS idx_sound_event_labels_enabled_searchable ON sound_event_labels(enabled, searchable);
CREATE INDEX IF NOT EXISTS idx_task_executions_status ON task_executions(status);
CREATE INDEX IF NOT EXISTS idx_task_executions_project_space_id ON task_executions(project_space_id);

-- Visual sections of a note, one row per note (keyed by the note id).
CREATE TABLE IF NOT EXISTS video_note_visual_details (
    note_id INTEGER PRIMARY KEY,
    thoughts_json TEXT NOT NULL CHECK (json_valid(thoughts_json)),
    frames_json TEXT NOT NULL CHECK (json_valid(frames_json)),
    quotes_json TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(quotes_json)),
    conclusions_json TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(conclusions_json)),
    questions_json TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(questions_json)),
    stats_json TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(stats_json)),
    steps_json TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(steps_json)),
    comparisons_json TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(comparisons_json)),
    risks_json TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(risks_json)),
    resources_json TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(resources_json)),
    article TEXT NOT NULL DEFAULT '',
    corrections_json TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(corrections_json)),
    FOREIGN KEY (note_id) REFERENCES video_notes(id) ON DELETE CASCADE
);

-- AI corrections waiting for the user's review (application database). Pending corrections survive
-- restarts and are only ever applied through review; one review per workspace, media file and source.
CREATE TABLE IF NOT EXISTS ai_correction_reviews (
    task_id TEXT PRIMARY KEY,
    workspace_id INTEGER NOT NULL,
    media_file_path TEXT NOT NULL,
    source_key TEXT NOT NULL,
    payload_json TEXT NOT NULL CHECK (json_valid(payload_json)),
    status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending','applied','dismissed','stale')),
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
    UNIQUE(workspace_id, media_file_path, source_key)
);

CREATE INDEX IF NOT EXISTS idx_ai_correction_reviews_pending ON ai_correction_reviews(status, workspace_id, media_file_path);

-- Accepted corrections (application database); kept for retry while the shared service is offline.
CREATE TABLE IF NOT EXISTS correction_confirmations (
    task_id TEXT PRIMARY KEY,
    owner_key_hash TEXT NOT NULL,
    workspace_id INTEGER NOT NULL,
    media_file_path TEXT NOT NULL,
    payload_json TEXT NOT NULL CHECK (json_valid(payload_json)),
    -- 1 = delivered to the shared service
    synced INTEGER NOT NULL DEFAULT 0 CHECK (synced IN (0,1)),
    created_at INTEGER NOT NULL DEFAULT (unixepoch())
);

-- Paragraphs of a media file, one per note chapter. With chapter_keyframes they hold the chapter
-- screenshots chosen by the language model: ordinary content data, never vector data.
CREATE TABLE IF NOT EXISTS video_paragraphs (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    media_file_id INTEGER NOT NULL,
    chapter_id INTEGER NOT NULL UNIQUE,
    title TEXT NOT NULL,
    summary TEXT NOT NULL,
    start_ms INTEGER NOT NULL CHECK(start_ms >= 0),
    end_ms INTEGER NOT NULL CHECK(end_ms > start_ms),
    FOREIGN KEY(media_file_id) REFERENCES media_files(id) ON DELETE CASCADE,
    FOREIGN KEY(chapter_id) REFERENCES video_note_chapters(id) ON DELETE CASCADE
);

CREATE INDEX IF NOT EXISTS idx_video_paragraphs_media ON video_paragraphs(media_file_id, start_ms);

-- Screenshots chosen for chapters; one per chapter and position.
CREATE TABLE IF NOT EXISTS chapter_keyframes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    media_file_id INTEGER NOT NULL,
    chapter_id INTEGER NOT NULL,
    paragraph_id INTEGER NOT NULL,
    position_ms INTEGER NOT NULL CHECK(position_ms >= 0),
    image_path TEXT NOT NULL,
    description TEXT NOT NULL,
    -- model that chose and described it; id of the task that made it, as text
    model_name TEXT NOT NULL,
    task_id TEXT NOT NULL,
    UNIQUE(chapter_id, position_ms),
    FOREIGN KEY(media_file_id) REFERENCES media_files(id) ON DELETE CASCADE,
    FOREIGN KEY(chapter_id) REFERENCES video_note_chapters(id) ON DELETE CASCADE,
    FOREIGN KEY(paragraph_id) REFERENCES video_paragraphs(id) ON DELETE CASCADE
);

CREATE INDEX IF NOT EXISTS idx_chapter_keyframes_media ON chapter_keyframes(media_file_id, position_ms);

-- Sentence marks made by AI, kept apart from the user's own selections with their provenance;
-- one mark per transcript, chapter and line.
CREATE TABLE IF NOT EXISTS ai_sentence_highlights (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    transcript_id INTEGER NOT NULL REFERENCES transcripts(id) ON DELETE CASCADE,
    chapter_id INTEGER NOT NULL REFERENCES video_note_chapters(id) ON DELETE CASCADE,
    segment_id INTEGER NOT NULL REFERENCES transcript_segments(id) ON DELETE CASCADE,
    start INTEGER NOT NULL,
    end INTEGER NOT NULL CHECK (end > start),
    from_ai INTEGER NOT NULL DEFAULT 1 CHECK (from_ai = 1),
    UNIQUE(transcript_id, chapter_id, segment_id)
);
