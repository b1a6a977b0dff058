// Every record that libs/workflows declares, with its name, wire keys in order, value kinds and
// presence: a record that goes missing or changes shape fails here.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/test_support/record_compact_form.hpp"
#include "veltra/base/json/record.hpp"
#include "veltra/workflows/correction/correction_records.hpp"
#include "veltra/workflows/highlights/highlight_records.hpp"
#include "veltra/workflows/highlights/keyframe_marking_records.hpp"
#include "veltra/workflows/highlights/marking_reply_records.hpp"
#include "veltra/workflows/settings/settings_records.hpp"

namespace veltra::workflows {
namespace {

using base::RecordDescriptor;

using base::testing::compact_form;

TEST(WorkflowsRecordCatalogue, EveryRecordHasItsWireShape) {
  struct Expected {
    const RecordDescriptor& descriptor;
    std::string shape;
  };
  const std::vector<Expected> table = {
      {base::record_descriptor<LocalTranscriptionSettings>(), "LocalTranscriptionSettings{model:string??, language:string??, maxSubtitleLength:usize?, hotwordsEnabled:bool??, hotwords:[string]??, recognizeSpeakers:bool??}"},
      {base::record_descriptor<SpeakerRecognitionSettings>(), "SpeakerRecognitionSettings{speakerModel:string??, autoSpeakerCount:bool??, speakerCount:i32??, enableVoiceprint:bool??}"},
      {base::record_descriptor<ActionModelSelection>(), "ActionModelSelection{supplier_id:string??, model:string??}"},
      {base::record_descriptor<StoredActionModelSettings>(), "StoredActionModelSettings{ai_highlight_detection:ActionModelSelection??, ai_detect_duplicate:ActionModelSelection??, subtitle_translation:ActionModelSelection??, video_summary:ActionModelSelection??}"},
      {base::record_descriptor<StoredModelSupplierConfig>(), "StoredModelSupplierConfig{supplier_id:string!, enabled:bool!, api_url:string!, api_key:string!, model:string??, models:[string]??}"},
      {base::record_descriptor<CorrectionParameters>(), "CorrectionParameters{workspaceId:i32!, mediaFilePath:string!, model|detectionModel:string!, language:string!, supplierId:string!, _cliDirectApply:bool=, reuseShared:bool=}"},
      {base::record_descriptor<ManuscriptChanges>(), "ManuscriptChanges{corrections:[json]!}"},
      {base::record_descriptor<DazozoLanguageHotwords>(), "DazozoLanguageHotwords{hot_words:[DazozoHotword]=}"},
      {base::record_descriptor<Source>(), "Source reject{platform:string!, platform_video_id:string!, part_number:u32!, language:string!, duration_ms:i64!}"},
      {base::record_descriptor<Phrase>(), "Phrase reject{wrong:string!, correct:string!, original_text:string!, start_ms:i32!, end_ms:i32!}"},
      {base::record_descriptor<identify_keyframes::Chapter>(), "Chapter{id:i64!, note_id:i64!, title:string!, start_ms:i32!, end_ms:i32!}"},
      {base::record_descriptor<identify_keyframes::Parameters>(), "Parameters{workspaceId:i32!, relativePath:string!, mediaId:i64!, transcriptId:i64!, noteId:i64!, chapters:[Chapter]!, supplierId:string!, model:string!, forceRegenerate:bool=}"},
      {base::record_descriptor<Response>(), "Response reject{frames:[Anchor]!, highlights:[Highlight]!, chapter:json=, segments:json=}"},
      {base::record_descriptor<Selection>(), "Selection reject{frames:[Anchor]!, highlights:[Highlight]!}"},
      {base::record_descriptor<HighlightScores>(), "HighlightScores{content:f64=, emotion:f64=, audio:f64=, standalone:f64=, shareability:f64=, overall:f64=}"},
      {base::record_descriptor<LlmHighlight>(), "LlmHighlight{start_segment_id:i64!, end_segment_id:i64!, start:f64=, end:f64=, type:string=, title:string=, reason:string=, scores:HighlightScores=}"},
      {base::record_descriptor<LlmHighlightResponse>(), "LlmHighlightResponse{highlights:[LlmHighlight]=}"},
      {base::record_descriptor<HighlightLabelScore>(), "HighlightLabelScore{label:string!, score:f64!}"},
      {base::record_descriptor<HighlightInputSegment>(), "HighlightInputSegment{id:i64!, start:f64!, end:f64!, speaker:string!, text:string!, emotion:HighlightLabelScore??, audio_events:[HighlightLabelScore]!}"},
      {base::record_descriptor<IdentifiedHighlight>(), "IdentifiedHighlight{start_segment_id:i64!, end_segment_id:i64!, start:f64!, end:f64!, highlight_type:string!, title:string??, reason:string!, scores:HighlightScores!}"},
  };
  for (const Expected& e : table) EXPECT_EQ(compact_form(e.descriptor), e.shape);
}

}  // namespace
}  // namespace veltra::workflows
