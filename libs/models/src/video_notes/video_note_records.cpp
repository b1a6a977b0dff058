// The JSON descriptors of the types declared in video_note_records.hpp, built once for the whole program.
#include "veltra/models/video_notes/video_note_records.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::models::SummaryQuote)
VELTRA_INSTANTIATE_RECORD(veltra::models::SummaryItem)
VELTRA_INSTANTIATE_RECORD(veltra::models::SummaryResource)
VELTRA_INSTANTIATE_RECORD(veltra::models::ReuseBilling)
