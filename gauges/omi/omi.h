// Marker and yaw-damper lights: the constants its records, artwork and tests
// share.
#pragma once

#include "gauge_records.h"

namespace zanth::omi {

inline constexpr s32 bitmap_background = 0x1000;
inline constexpr s32 bitmap_marker_lamps = 0x3000;  // image k at 0x3000 + 3k
inline constexpr s32 bitmap_yaw_damper_off = 0x4000;

inline constexpr Size background_size = {75, 136};
inline constexpr Size marker_lamps_size = {27, 93};
inline constexpr Size yaw_damper_off_size = {33, 69};

inline constexpr Point marker_lamps_at = {4, 9};
inline constexpr Point yaw_damper_off_at = {40, 52};

// The marker the simulator reports is the lamps' image: 0 none, 1 the blue
// (bottom) lamp, 2 the amber (middle), 3 the white (top).
inline constexpr u32 token_marker = 0x162;
inline constexpr u32 marker_images = 4;
inline constexpr u32 marker_none = 0;
inline constexpr u32 marker_outer = 1;   // blue
inline constexpr u32 marker_middle = 2;  // amber
inline constexpr u32 marker_inner = 3;   // white

// A (airspeed) and B: the two values the update refreshes.
inline constexpr u32 token_airspeed = 0x3D;
inline constexpr u32 token_yaw_damper = 0x72;

// The lights come on from this airspeed while B is 0.0; above the event
// threshold the update sends the first event, otherwise the second.
inline constexpr f64 lights_from_airspeed = 250.0;
inline constexpr f64 lights_with_yaw_damper = 0.0;
inline constexpr f64 event_above_airspeed = 254.0;
inline constexpr u32 event_above = 0x10215;
inline constexpr u32 event_at_or_below = 0x10216;

inline constexpr u32 failure_key_lights = 1;
inline constexpr u32 failure_action_lights = 3;

extern Icon marker_lamps;
extern Icon yaw_damper_off_lights;
extern ModuleVar airspeed;
extern ModuleVar yaw_damper;

}  // namespace zanth::omi
