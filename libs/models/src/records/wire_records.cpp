// Compiles this library's record headers on their own, so that each stays self-contained; the records
// themselves are declared entirely in their headers.
#include "veltra/models/favorites/favorite_records.hpp"
#include "veltra/models/transcripts/stored_transcript_elements.hpp"
#include "veltra/models/video_notes/video_note_records.hpp"
