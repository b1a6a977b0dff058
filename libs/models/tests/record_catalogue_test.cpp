// Every record that libs/models declares, with its name, wire keys in order, value kinds and presence:
// a record that goes missing or changes shape fails here.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "record_compact_form.hpp"
#include "veltra/core/record.hpp"
#include "veltra/models/stored_transcript_records.hpp"
#include "veltra/models/transcript_document.hpp"
#include "veltra/models/transcription_worker_records.hpp"
#include "veltra/models/video_summary_records.hpp"
#include "veltra/models/voice_profile_selection.hpp"
#include "veltra/models/xiaohongshu_favorite_records.hpp"

namespace veltra::models {
namespace {

using core::RecordDescriptor;

using core::testing::compact_form;

struct Expected {
  const RecordDescriptor& descriptor;
  std::string shape;
};

TEST(ModelsRecordCatalogue, EveryRecordHasItsWireShape) {
  const std::vector<Expected> table = {
      {core::record_descriptor<WordTimestamp>(), "WordTimestamp{word|text:string!, start:f64!, end:f64!, confidence|probability:f32??}"},
      {core::record_descriptor<VadSegment>(), "VadSegment{start:f64!, end:f64!}"},
      {core::record_descriptor<Sample>(), "Sample{start:f64!, end:f64!}"},
      {core::record_descriptor<ColorModifier>(), "ColorModifier{r:u8!, g:u8!, b:u8!, a:u8!}"},
      {core::record_descriptor<Segment>(), "Segment{speakerId:string??, start:f64!, end:f64!, text:string!, words:[WordTimestamp]??}"},
      {core::record_descriptor<Speaker>(), "Speaker{name:string!, sample:Sample!, fill:ColorModifier!, outline:ColorModifier!, border:ColorModifier!}"},
      {core::record_descriptor<LanguageSpan>(), "LanguageSpan{start:f64!, end:f64!, language:string!}"},
      {core::record_descriptor<Transcript>(), "Transcript{languageSpans:[LanguageSpan]=, processingTimeSec:u64!, segments:[Segment]!, vadSegments:[VadSegment]=, speakers:[Speaker]!, srt:string=, lastUpdated:string=}"},
      {core::record_descriptor<TranscriptTextRangeRecord>(), "TranscriptTextRangeRecord{id:i32!, segmentId:i32!, startOffset:i32!, endOffset:i32!, text:string!, removalType:string?=}"},
      {core::record_descriptor<StoredTranscriptSegment>(), "StoredTranscriptSegment{id:i32!, segmentIndex:i32!, speakerId:i32??, speakerName:string??, startMs:i32!, endMs:i32!, text:string!, words:[StoredTranscriptWord]??, deletedRanges:[TranscriptTextRangeRecord]!, highlightedRanges:[TranscriptTextRangeRecord]!}"},
      {core::record_descriptor<StoredTranscriptRecord>(), "StoredTranscriptRecord{transcriptId:i32!, mediaFileId:i32!, language:string??, status:string!, plainText:string!, speakers:[StoredSpeakerRecord]!, segments:[StoredTranscriptSegment]!, subtitleCues:[StoredSubtitleCue]!, updatedAt:i32!}"},
      {core::record_descriptor<SegmentWordJson>(), "SegmentWordJson{word:string!, startMs:i32!, endMs:i32!, confidence:f64??}"},
      {core::record_descriptor<Snapshot>(), "Snapshot{transcript_id:i64!, media_id:i64!, content:map<[json]>!, vectors:map<[json]>!}"},
      {core::record_descriptor<SubtitleSearchAudioEvent>(), "SubtitleSearchAudioEvent{id:string!, label:string!}"},
      {core::record_descriptor<CrispAsrWorkerRequest>(), "CrispAsrWorkerRequest{ui_language:string?=, language_alignment_models:map<string>=, audio_path:string!, model_path:string!, alignment_model_path:string??, backend:string!, language:string!, use_gpu:bool!, hotwords:[string]!, vad_segments:[VadSegment]?=}"},
      {core::record_descriptor<CrispAsrWorkerProgress>(), "CrispAsrWorkerProgress{value:i32!}"},
      {core::record_descriptor<CrispAsrWorkerLog>(), "CrispAsrWorkerLog{level:string!, message:string!}"},
      {core::record_descriptor<CrispAsrWorkerResult>(), "CrispAsrWorkerResult{ok:bool!, transcript:Transcript??, error:string??}"},
      {core::record_descriptor<SummaryPoint>(), "SummaryPoint{text:string!, evidenceSegmentId:i32!}"},
      {core::record_descriptor<SummaryChapter>(), "SummaryChapter{title:string!, startMs:i32!, endMs:i32!, summary:SummaryPoint!}"},
      {core::record_descriptor<SummaryConclusion>(), "SummaryConclusion{text:string!, basis:string=, startMs:i32!, endMs:i32!, evidenceSegmentId:i32!}"},
      {core::record_descriptor<SummaryTerm>(), "SummaryTerm{name:string!, explanation:string!, evidenceSegmentId:i32!, anchorMs:i32!}"},
      {core::record_descriptor<SummarySelectedFrame>(), "SummarySelectedFrame{shotId:i32!, frameMs:i32!, evidenceSegmentId:i32!, description:string!, imagePath:string??}"},
      {core::record_descriptor<SummaryCorrection>(), "SummaryCorrection{i:i32!, wrong:string!, correct:string!}"},
      {core::record_descriptor<VideoSummary>(), "VideoSummary{title:string!, article:string=, overview:string=, chapters:[SummaryChapter]=, quotes:[SummaryQuote]=, conclusions:[SummaryConclusion]=, questions:[SummaryItem]=, terms:[SummaryTerm]=, stats:[SummaryItem]=, steps:[SummaryItem]=, comparisons:[SummaryItem]=, risks:[SummaryItem]=, resources:[SummaryResource]=, selectedFrames:[SummarySelectedFrame]=, corrections:[SummaryCorrection]=}"},
      {core::record_descriptor<XiaohongshuVideo>(), "Video{videoId:string!, title:string!, owner:string!, url:string!, cover:string!, duration:u32!, favoritedAt:f64??, available:bool!}"},
      {core::record_descriptor<WorkspaceSpeakerVoiceProfileMetadata>(), "WorkspaceSpeakerVoiceProfileMetadata{speakerModel:string!, sampleAudioPath:string!, profilePath:string??}"},
  };
  for (const Expected& e : table) EXPECT_EQ(compact_form(e.descriptor), e.shape);

  const core::UnionDescriptor& event = core::union_descriptor<CrispAsrWorkerEvent>();
  EXPECT_EQ(event.name, "CrispAsrWorkerEvent");
  EXPECT_EQ(event.tag_key, "type");
  ASSERT_EQ(event.variants.size(), 3u);
  EXPECT_EQ(event.variants[0].name, "progress");
  EXPECT_EQ(event.variants[1].name, "log");
  EXPECT_EQ(event.variants[2].name, "result");
}

}  // namespace
}  // namespace veltra::models
