// Speaker diarization and the speaker database: the requests are validated in full, but no library of
// this build serves them, so each ends in "backend_not_available:<name>" once its arguments are
// known to be good (a diarization of no segments needs no library and answers an empty list).
#pragma once

#include "request_args.hpp"

namespace tessary {

// `diarize` (and `diarize_ruvudir`, the name speaker recognition sends): checks `model`, the audio,
// `segments` and `threads`. Returns [] for no segments; otherwise fails with
// "backend_not_available:diarize" after validation ("invalid_segment", "invalid_threads", ...).
Json diarize(const Json& request, Payload& payload);

// `speaker_db_load` on an empty slot: reads `path`, then fails with "backend_not_available:speaker_db".
Json speaker_db_load(const Json& request);

// `speaker_db_enroll`: reads `embedding`, `path` and `name`, checks the embedding's length
// ("invalid_embedding"), then fails with "backend_not_available:speaker_db".
Json speaker_db_enroll(const Json& request);

}  // namespace tessary
