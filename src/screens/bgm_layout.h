// The music room's layout: the elements on the screen, where their pictures lie in the control
// sheet and the title sheet, and the eight tracks. The runtime and the demo's picture generator
// both read it.
#pragma once

#include <array>
#include <cstdint>

#include "screens/button_record.h"

namespace nem::bgm_layout {

// The background and the two sheets (file names in the picture folder).
inline constexpr const char* kBackground = "bgmm_bk.bmp";
inline constexpr const char* kControlSheet = "bgmm_cp";  // .abm
inline constexpr const char* kTitleSheet = "bgmm000";    // .abm

// The control sheet: continuous play, repeat, stop and back side by side, each in its normal,
// hover and pressed rows (56 pixels high; the back button's rows are 48).
inline constexpr int32_t kControlWidth = 712, kControlHeight = 168;
// The title sheet: the track titles in four rows of 48 pixels, the rows repeated for the hover
// state from y = 200 and for the pressed (and playing) state from y = 400.
inline constexpr int32_t kTitleWidth = 960, kTitleHeight = 600;
inline constexpr int32_t kTitleHoverRow = 200, kTitlePressedRow = 400;

inline constexpr int kContinuous = 0, kRepeat = 1, kStop = 2, kBack = 3, kFirstTrack = 4, kLastTrack = 11;
inline constexpr int kTrackCount = 8;

// The fourth picture is the one of a mode that is on and of the track that plays.
inline constexpr std::array<ButtonRecord, 12> kRecords{{
    {83, 196, 176, 56, 0, 0, 0, 56, 0, 112, 0, 112, 0, 0},
    {49, 318, 232, 56, 176, 0, 176, 56, 176, 112, 176, 112, 0, 0},
    {76, 441, 176, 56, 408, 0, 408, 56, 408, 112, 408, 112, 0, 0},
    {99, 600, 128, 48, 584, 0, 584, 48, 584, 96, 584, 96, 0, 0},
    {371, 67, 462, 48, 0, 0, 0, 200, 0, 400, 0, 400, 0, 0},
    {371, 141, 464, 48, 462, 0, 462, 200, 462, 400, 462, 400, 0, 0},
    {371, 218, 338, 48, 0, 48, 0, 248, 0, 448, 0, 448, 0, 0},
    {371, 292, 466, 48, 338, 48, 338, 248, 338, 448, 338, 448, 0, 0},
    {371, 370, 338, 48, 0, 96, 0, 296, 0, 496, 0, 496, 0, 0},
    {371, 444, 430, 48, 338, 96, 338, 296, 338, 496, 338, 496, 0, 0},
    {371, 521, 338, 48, 0, 144, 0, 344, 0, 544, 0, 544, 0, 0},
    {371, 595, 462, 48, 338, 144, 338, 344, 338, 544, 338, 544, 0, 0},
}};

// The music names of the tracks, and the titles the demo's generator writes on their buttons.
inline constexpr std::array<const char*, kTrackCount> kTracks{"bgm01", "bgm02", "bgm03", "bgm04",
                                                              "bgm05", "bgm06", "bgm07", "bgm08"};
inline constexpr std::array<const char*, kTrackCount> kTrackTitles{
    "01　ゆめのはじまり", "02　夏の終わりの空", "03　川べり",     "04　夕焼けの踏切と帰り道",
    "05　駅前の灯",       "06　花火の夜に",     "07　静かな部屋", "08　また、あした"};
// The control captions (UTF-8), for the generator.
inline constexpr std::array<const char*, 4> kControlCaptions{"連続再生", "リピート再生", "停止", "戻る"};

}  // namespace nem::bgm_layout
