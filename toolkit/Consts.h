// The toolkit's message table. Texts are UTF-8; %s takes the value's or the text's name.
#pragma once

namespace toolkit {

inline constexpr const char* SRegGetDataFailed = "'%s' の取得に失敗しました";
inline constexpr const char* SInvalidRegType = "'%s' のﾃﾞｰﾀ型が不正です";
inline constexpr const char* SRegSetDataFailed = "'%s' の設定に失敗しました";
inline constexpr const char* SInvalidDate = "'%s' は日付ではありません";
inline constexpr const char* SNoTimers = "使用可能なタイマーがありません";

}  // namespace toolkit
