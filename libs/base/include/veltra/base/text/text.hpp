// Small text functions shared by the transcription paths: clean-up of recognised Chinese speech and
// the "blank means absent" rule for optional request texts; and the ASCII trims of machine texts (time
// texts, model replies) whose readers treat only ASCII white space as blank.
//
// All functions are pure: they take texts, return new texts, never fail and keep no state. Texts are
// UTF-8 and positions run over Unicode scalar values, not bytes. "White space" is Unicode White_Space,
// except in the ASCII trims.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltra::base {

// Cleans up a segment text of recognised speech when `language` (trimmed, fully lower-cased) is
// "zh", "cn", "zh-cn" or "auto": joins spelled-out ASCII letters and digits ("A I" -> "AI"), writes
// ordinals and isolated Chinese digits as ASCII digits, drops the comma after a lone digit and the
// "”" in "。” ". Any other language gives an unchanged copy of `text`. In a processed text, ill-formed
// UTF-8 comes out as U+FFFD (one per maximal subpart); well-formed text that needs no change comes
// back byte for byte.
std::string normalize_chinese_transcript_text(std::string_view text, std::string_view language);

// The ASCII digit of a spoken Chinese digit (零 一 二 两 三 四 五 六 七 八 九), or none for every other
// character (〇, 十 and larger units included).
std::optional<char> cn_spoken_digit_to_ascii(char32_t c);

// True when `c` ends a spoken digit: none (a position outside the text), white space, or one of
// "," "." "、" "。" "，"; false for every other character.
bool is_cn_digit_boundary(std::optional<char32_t> c);

// `text` unchanged (not trimmed), or none when it is none or holds only white space.
std::optional<std::string> optional_nonempty_text(std::optional<std::string> text);

// `text` without its leading ASCII white space (space, tab, line feed, vertical tab, form feed,
// carriage return); a view into `text`. Other white space (U+00A0, U+3000, ...) stays.
std::string_view trim_ascii_space_start(std::string_view text);

// `text` without its trailing ASCII white space; a view into `text`.
std::string_view trim_ascii_space_end(std::string_view text);

// `text` without its leading and trailing ASCII white space; a view into `text`.
std::string_view trim_ascii_space(std::string_view text);

}  // namespace veltra::base
