// Placard sticker: the constants its records, artwork and tests share.
#pragma once

#include "gauge_records.h"

namespace zanth::sticker {

inline constexpr s32 bitmap_background = 0x1000;
inline constexpr s32 bitmap_decal_a = 0x1100;
inline constexpr s32 bitmap_decal_b = 0x1103;

inline constexpr Size background_size = {100, 59};
inline constexpr Size decal_a_size = {104, 59};
inline constexpr Size decal_b_size = {113, 59};

inline constexpr Box click_box = {1, 1, 97, 56};

// The sticker state word: which look the placard shows.
inline constexpr u32 empty = 0;
inline constexpr u32 showing_a = 1;
inline constexpr u32 showing_b = 2;
inline constexpr u32 look_count = 3;

extern u32 state;
extern Icon decal_a;
extern Icon decal_b;
extern MouseRect mouse_list[4];

}  // namespace zanth::sticker
