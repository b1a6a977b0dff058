// Every record that libs/workflows declares, with its name, wire keys in order, value kinds and
// presence: a record that goes missing or changes shape fails here.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "record_compact_form.hpp"
#include "veltra/core/record.hpp"
#include "veltra/workflows/correction_records.hpp"
#include "veltra/workflows/highlight_records.hpp"
#include "veltra/workflows/settings_records.hpp"

namespace veltra::workflows {
namespace {

using core::RecordDescriptor;

using core::testing::compact_form;

TEST(WorkflowsRecordCatalogue, EveryRecordHasItsWireShape) {
  struct Expected {
    const RecordDescriptor& descriptor;
    std::string shape;
  };
  const std::vector<Expected> table = {
      {core::record_descriptor<LocalTranscriptionSettings>(), "LocalTranscriptionSettings{model:string??, language:string??, maxSubtitleLength:usize?, hotwordsEnabled:bool??, hotwords:[string]??, recognizeSpeakers:bool??}"},
      {core::record_descriptor<SpeakerRecognitionSettings>(), "SpeakerRecognitionSettings{speakerModel:string??, autoSpeakerCount:bool??, speakerCount:i32??, enableVoiceprint:bool??}"},
      {core::record_descriptor<ActionModelSelection>(), "ActionModelSelection{supplier_id:string??, model:string??}"},
      {core::record_descriptor<StoredActionModelSettings>(), "StoredActionModelSettings{ai_highlight_detection:ActionModelSelection??, ai_detect_duplicate:ActionModelSelection??, subtitle_translation:ActionModelSelection??, video_summary:ActionModelSelection??}"},
      {core::record_descriptor<StoredModelSupplierConfig>(), "StoredModelSupplierConfig{supplier_id:string!, enabled:bool!, api_url:string!, api_key:string!, model:string??, models:[string]??}"},
      {core::record_descriptor<CorrectionParameters>(), "CorrectionParameters{workspaceId:i32!, mediaFilePath:string!, model|detectionModel:string!, language:string!, supplierId:string!, _cliDirectApply:bool=, reuseShared:bool=}"},
      {core::record_descriptor<ManuscriptChanges>(), "ManuscriptChanges{corrections:[json]!}"},
      {core::record_descriptor<DazozoLanguageHotwords>(), "DazozoLanguageHotwords{hot_words:[DazozoHotword]=}"},
      {core::record_descriptor<Source>(), "Source reject{platform:string!, platform_video_id:string!, part_number:u32!, language:string!, duration_ms:i64!}"},
      {core::record_descriptor<Phrase>(), "Phrase reject{wrong:string!, correct:string!, original_text:string!, start_ms:i32!, end_ms:i32!}"},
      {core::record_descriptor<identify_keyframes::Chapter>(), "Chapter{id:i64!, note_id:i64!, title:string!, start_ms:i32!, end_ms:i32!}"},
      {core::record_descriptor<identify_keyframes::Parameters>(), "Parameters{workspaceId:i32!, relativePath:string!, mediaId:i64!, transcriptId:i64!, noteId:i64!, chapters:[Chapter]!, supplierId:string!, model:string!, forceRegenerate:bool=}"},
      {core::record_descriptor<Response>(), "Response reject{frames:[Anchor]!, highlights:[Highlight]!, chapter:json=, segments:json=}"},
      {core::record_descriptor<Selection>(), "Selection reject{frames:[Anchor]!, highlights:[Highlight]!}"},
      {core::record_descriptor<HighlightScores>(), "HighlightScores{content:f64=, emotion:f64=, audio:f64=, standalone:f64=, shareability:f64=, overall:f64=}"},
      {core::record_descriptor<LlmHighlight>(), "LlmHighlight{start_segment_id:i64!, end_segment_id:i64!, start:f64=, end:f64=, type:string=, title:string=, reason:string=, scores:HighlightScores=}"},
      {core::record_descriptor<LlmHighlightResponse>(), "LlmHighlightResponse{highlights:[LlmHighlight]=}"},
  };
  for (const Expected& e : table) EXPECT_EQ(compact_form(e.descriptor), e.shape);
}

}  // namespace
}  // namespace veltra::workflows
