-- Vector schema: each workspace's vector database (vec.sqlite in its hidden directory).
-- Rows here refer to rows of the workspace database, a different file, by plain ids that no foreign
-- key checks. The vec0 tables need the sqlite-vec extension registered in every connection.
-- Every statement can run again without effect, so the script runs on every preparation of a file.
PRAGMA foreign_keys = ON;

-- Searchable documents derived from a workspace's records; one per source record and kind.
CREATE TABLE IF NOT EXISTS media_search_documents (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    -- workspace and media file in the workspace database
    project_space_id INTEGER,
    media_file_id INTEGER,
    -- table and id of the record the document was made from
    source_table TEXT NOT NULL,
    source_record_id INTEGER,
    document_type TEXT NOT NULL,
    title TEXT,
    content_text TEXT NOT NULL,
    summary_text TEXT,
    language TEXT,
    speaker_name TEXT,
    tag_names_json TEXT,
    time_start_ms INTEGER,
    time_end_ms INTEGER,
    thumbnail_path TEXT,
    metadata_json TEXT,
    -- weight of the document in ranking
    search_weight REAL NOT NULL DEFAULT 1.0,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
    UNIQUE (source_table, source_record_id, document_type)
);

CREATE INDEX IF NOT EXISTS idx_media_search_documents_media_file_id ON media_search_documents(media_file_id);
CREATE INDEX IF NOT EXISTS idx_media_search_documents_project_space_id ON media_search_documents(project_space_id);
CREATE INDEX IF NOT EXISTS idx_media_search_documents_document_type ON media_search_documents(document_type);
CREATE INDEX IF NOT EXISTS idx_media_search_documents_time_range ON media_search_documents(time_start_ms, time_end_ms);

-- Retires the legacy document vectors of 1,024 dimensions.
DROP TABLE IF EXISTS media_search_document_embeddings;

-- Shots of a video; one per position in the video.
CREATE TABLE IF NOT EXISTS shots (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    video_id INTEGER NOT NULL,
    shot_index INTEGER NOT NULL,
    -- presentation time stamps and milliseconds
    start_pts INTEGER NOT NULL,
    end_pts INTEGER NOT NULL,
    start_ms INTEGER NOT NULL,
    end_ms INTEGER NOT NULL,
    -- how the shot was cut
    segment_source TEXT NOT NULL DEFAULT 'scene',
    -- speech text within the shot
    asr_text TEXT,
    is_highlighted INTEGER NOT NULL DEFAULT 0 CHECK (is_highlighted IN (0, 1)),
    -- the frequently queried fields of the shot's visual description
    summary TEXT,
    scene_primary TEXT,
    primary_subject_type TEXT,
    primary_action TEXT,
    primary_emotion TEXT,
    people_count INTEGER DEFAULT 0,
    -- camera composition inferred from the representative frames
    shot_size TEXT,
    -- text read from the frames, flattened for search
    ocr_text TEXT,
    -- provenance: version of the description layout and the model that described the shot
    schema_version TEXT,
    visual_model TEXT,
    UNIQUE (video_id, shot_index)
);

CREATE INDEX IF NOT EXISTS idx_shots_video_id ON shots(video_id);
CREATE INDEX IF NOT EXISTS idx_shots_video_pts ON shots(video_id, start_pts, end_pts);

-- Sampled frames of a shot; the id is also the row id of the frame's vectors.
CREATE TABLE IF NOT EXISTS keyframes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    video_id INTEGER NOT NULL,
    shot_id INTEGER NOT NULL,
    -- where in the shot the frame was taken; unique per shot
    sample_position TEXT NOT NULL,
    pts INTEGER NOT NULL,
    timestamp_ms INTEGER NOT NULL,
    thumbnail_path TEXT NOT NULL,
    UNIQUE (shot_id, sample_position),
    FOREIGN KEY (shot_id) REFERENCES shots(id) ON DELETE CASCADE
);

CREATE INDEX IF NOT EXISTS idx_keyframes_video_id ON keyframes(video_id);
CREATE INDEX IF NOT EXISTS idx_keyframes_shot_id ON keyframes(shot_id);
CREATE INDEX IF NOT EXISTS idx_keyframes_video_timestamp ON keyframes(video_id, timestamp_ms);

-- Keyframe vectors; row id = keyframes.id.
CREATE VIRTUAL TABLE IF NOT EXISTS keyframe_embeddings USING vec0(embedding float[2048]);

-- Retires the speech-text vectors of shots; subtitle search uses its own vectors.
DROP TABLE IF EXISTS shot_asr_embeddings;

-- Faces detected in a video; box coordinates are fractions of the frame.
CREATE TABLE IF NOT EXISTS face_occurrences (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    video_id INTEGER NOT NULL,
    shot_id INTEGER,
    -- soft reference to speakers.id in the workspace database, set when identified by hand
    person_id INTEGER,
    pts INTEGER NOT NULL,
    timestamp_ms INTEGER NOT NULL,
    bbox_x REAL NOT NULL CHECK (bbox_x >= 0.0 AND bbox_x <= 1.0),
    bbox_y REAL NOT NULL CHECK (bbox_y >= 0.0 AND bbox_y <= 1.0),
    bbox_w REAL NOT NULL CHECK (bbox_w > 0.0 AND bbox_w <= 1.0),
    bbox_h REAL NOT NULL CHECK (bbox_h > 0.0 AND bbox_h <= 1.0),
    detection_score REAL NOT NULL CHECK (detection_score >= 0.0 AND detection_score <= 1.0),
    face_quality REAL CHECK (face_quality >= 0.0 AND face_quality <= 1.0),
    -- head pose
    yaw REAL,
    pitch REAL,
    roll REAL,
    thumbnail_path TEXT,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    FOREIGN KEY (shot_id) REFERENCES shots(id) ON DELETE CASCADE
);

CREATE INDEX IF NOT EXISTS idx_face_occurrences_video_time ON face_occurrences(video_id, timestamp_ms);
CREATE INDEX IF NOT EXISTS idx_face_occurrences_shot_id ON face_occurrences(shot_id);
CREATE INDEX IF NOT EXISTS idx_face_occurrences_person_id ON face_occurrences(person_id);

-- Automatic face clusters, scoped to one video and apart from person_id (identified by hand).
CREATE TABLE IF NOT EXISTS face_clusters (
    occurrence_id INTEGER PRIMARY KEY,
    video_id INTEGER NOT NULL,
    -- cluster number within the video, from 0
    cluster_id INTEGER NOT NULL CHECK (cluster_id >= 0),
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    FOREIGN KEY (occurrence_id) REFERENCES face_occurrences(id) ON DELETE CASCADE
);

CREATE INDEX IF NOT EXISTS idx_face_clusters_video_cluster ON face_clusters(video_id, cluster_id);

-- The face embedding model in use: a single row. Face tables are kept in step when the model changes.
CREATE TABLE IF NOT EXISTS face_embedding_config (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    model_name TEXT NOT NULL,
    -- length of a face vector
    dimension INTEGER NOT NULL CHECK (dimension > 0),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch())
);

INSERT OR IGNORE INTO face_embedding_config (id, model_name, dimension) VALUES (1, 'auraface-v1-f16', 512);

-- One vector per detected face (occurrence_id = face_occurrences.id).
CREATE VIRTUAL TABLE IF NOT EXISTS face_embeddings USING vec0(occurrence_id INTEGER PRIMARY KEY, embedding float[512]);

-- One vector per identified person (person_id = speakers.id in the workspace database).
CREATE VIRTUAL TABLE IF NOT EXISTS person_embeddings USING vec0(person_id INTEGER PRIMARY KEY, embedding float[512]);

-- Full-text index over the texts of the search documents; the row id is given by its writer.
CREATE VIRTUAL TABLE IF NOT EXISTS media_search_fts USING fts5(title, content_text, summary_text, speaker_name, tokenize = 'unicode61');

-- Keyframe and subtitle vectors of the second embedding model: a vector space of their own, never
-- compared with keyframe_embeddings.
CREATE VIRTUAL TABLE IF NOT EXISTS keyframe_embeddings_gemma USING vec0(embedding float[256]);
CREATE VIRTUAL TABLE IF NOT EXISTS subtitle_embeddings_gemma USING vec0(embedding float[256]);

-- Links from the chapter frames of the workspace database to the searchable visual shots of this file.
CREATE TABLE IF NOT EXISTS chapter_frame_links (
    shot_id INTEGER PRIMARY KEY,
    media_file_id INTEGER NOT NULL,
    -- paragraph, note chapter and chapter frame in the workspace database
    paragraph_id INTEGER NOT NULL,
    chapter_id INTEGER NOT NULL,
    content_frame_id INTEGER NOT NULL,
    UNIQUE(media_file_id, content_frame_id),
    FOREIGN KEY(shot_id) REFERENCES shots(id) ON DELETE CASCADE
);

CREATE INDEX IF NOT EXISTS idx_chapter_frame_links_media ON chapter_frame_links(media_file_id);
