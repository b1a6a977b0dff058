// Compiles this library's record headers on their own, so that each stays self-contained; the records
// themselves are declared entirely in their headers.
#include "veltra/models/favorite_records.hpp"
#include "veltra/models/stored_transcript_elements.hpp"
#include "veltra/models/video_note_records.hpp"
