// Every record that libs/models declares, with its name, wire keys in order, value kinds and presence:
// a record that goes missing or changes shape fails here.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/test_support/record_compact_form.hpp"
#include "veltra/base/json/record.hpp"
#include "veltra/models/transcripts/stored_transcript_records.hpp"
#include "veltra/models/transcripts/transcript_document.hpp"
#include "veltra/models/video_notes/video_summary_records.hpp"
#include "veltra/models/speakers/voice_profile_selection.hpp"
#include "veltra/models/favorites/xiaohongshu_favorite_records.hpp"
#include "veltra/models/subtitle_search/subtitle_vectorization_progress.hpp"

namespace veltra::models {
namespace {

using base::RecordDescriptor;

using base::testing::compact_form;

struct Expected {
  const RecordDescriptor& descriptor;
  std::string shape;
};

TEST(ModelsRecordCatalogue, EveryRecordHasItsWireShape) {
  const std::vector<Expected> table = {
      {base::record_descriptor<WordTimestamp>(), "WordTimestamp{word|text:string!, start:f64!, end:f64!, confidence|probability:f32??}"},
      {base::record_descriptor<VadSegment>(), "VadSegment{start:f64!, end:f64!}"},
      {base::record_descriptor<Sample>(), "Sample{start:f64!, end:f64!}"},
      {base::record_descriptor<ColorModifier>(), "ColorModifier{r:u8!, g:u8!, b:u8!, a:u8!}"},
      {base::record_descriptor<Segment>(), "Segment{speakerId:string??, start:f64!, end:f64!, text:string!, words:[WordTimestamp]??}"},
      {base::record_descriptor<Speaker>(), "Speaker{name:string!, sample:Sample!, fill:ColorModifier!, outline:ColorModifier!, border:ColorModifier!}"},
      {base::record_descriptor<LanguageSpan>(), "LanguageSpan{start:f64!, end:f64!, language:string!}"},
      {base::record_descriptor<Transcript>(), "Transcript{languageSpans:[LanguageSpan]=, processingTimeSec:u64!, segments:[Segment]!, vadSegments:[VadSegment]=, speakers:[Speaker]!, srt:string=, lastUpdated:string=}"},
      {base::record_descriptor<TranscriptTextRangeRecord>(), "TranscriptTextRangeRecord{id:i32!, segmentId:i32!, startOffset:i32!, endOffset:i32!, text:string!, removalType:string?=}"},
      {base::record_descriptor<StoredTranscriptSegment>(), "StoredTranscriptSegment{id:i32!, segmentIndex:i32!, speakerId:i32??, speakerName:string??, startMs:i32!, endMs:i32!, text:string!, words:[StoredTranscriptWord]??, deletedRanges:[TranscriptTextRangeRecord]!, highlightedRanges:[TranscriptTextRangeRecord]!}"},
      {base::record_descriptor<StoredTranscriptRecord>(), "StoredTranscriptRecord{transcriptId:i32!, mediaFileId:i32!, language:string??, status:string!, plainText:string!, speakers:[StoredSpeakerRecord]!, segments:[StoredTranscriptSegment]!, subtitleCues:[StoredSubtitleCue]!, updatedAt:i64!}"},
      {base::record_descriptor<SegmentWordJson>(), "SegmentWordJson{word:string!, startMs:i32!, endMs:i32!, confidence:f64??}"},
      {base::record_descriptor<Snapshot>(), "Snapshot{transcript_id:i64!, media_id:i64!, content:map<[json]>!, vectors:map<[json]>!}"},
      {base::record_descriptor<SubtitleSearchAudioEvent>(), "SubtitleSearchAudioEvent{id:string!, label:string!}"},
      {base::record_descriptor<SubtitleVectorizationProgress>(), "SubtitleVectorizationProgress{completed:u32!, total:u32!, progressPercent:u8!, elapsedMs:u32!}"},
      {base::record_descriptor<SummaryPoint>(), "SummaryPoint{text:string!, evidenceSegmentId:i32!}"},
      {base::record_descriptor<SummaryChapter>(), "SummaryChapter{title:string!, startMs:i32!, endMs:i32!, summary:SummaryPoint!}"},
      {base::record_descriptor<SummaryConclusion>(), "SummaryConclusion{text:string!, basis:string=, startMs:i32!, endMs:i32!, evidenceSegmentId:i32!}"},
      {base::record_descriptor<SummaryTerm>(), "SummaryTerm{name:string!, explanation:string!, evidenceSegmentId:i32!, anchorMs:i32!}"},
      {base::record_descriptor<SummarySelectedFrame>(), "SummarySelectedFrame{shotId:i32!, frameMs:i32!, evidenceSegmentId:i32!, description:string!, imagePath:string??}"},
      {base::record_descriptor<SummaryCorrection>(), "SummaryCorrection{i:i32!, wrong:string!, correct:string!}"},
      {base::record_descriptor<VideoSummary>(), "VideoSummary{title:string!, article:string=, overview:string=, chapters:[SummaryChapter]=, quotes:[SummaryQuote]=, conclusions:[SummaryConclusion]=, questions:[SummaryItem]=, terms:[SummaryTerm]=, stats:[SummaryItem]=, steps:[SummaryItem]=, comparisons:[SummaryItem]=, risks:[SummaryItem]=, resources:[SummaryResource]=, selectedFrames:[SummarySelectedFrame]=, corrections:[SummaryCorrection]=}"},
      {base::record_descriptor<XiaohongshuVideo>(), "Video{videoId:string!, title:string!, owner:string!, url:string!, cover:string!, duration:u32!, favoritedAt:f64??, available:bool!}"},
      {base::record_descriptor<WorkspaceSpeakerVoiceProfileMetadata>(), "WorkspaceSpeakerVoiceProfileMetadata{speakerModel:string!, sampleAudioPath:string!, profilePath:string??}"},
  };
  for (const Expected& e : table) EXPECT_EQ(compact_form(e.descriptor), e.shape);
}

}  // namespace
}  // namespace veltra::models
