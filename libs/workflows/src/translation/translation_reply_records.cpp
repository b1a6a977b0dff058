// The JSON descriptors of the types declared in translation_reply_records.hpp, built once for the whole program.
#include "veltra/workflows/translation/translation_reply_records.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::workflows::TranslationItem)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::TranslationResponse)
