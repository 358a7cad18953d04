// Standby compass: the constants its records, artwork and tests share.
#pragma once

#include "gauge_records.h"
#include "strict_limits.h"

namespace zanth::compass {

inline constexpr s32 bitmap_background = 0x1000;
inline constexpr s32 bitmap_card = 0x2000;
inline constexpr s32 bitmap_window = bitmap_card + 3;

inline constexpr Size face_size = {75, 30};
inline constexpr Size card_size = {651, 30};
inline constexpr Size window_size = face_size;

// The reference line, on the face and on the window.
inline constexpr int reference_column = 37;

inline constexpr u32 token_heading = 0x53;

// The card's x axis: card positions 0 to 360 spread over the strip's travel.
inline constexpr f64 card_range_start = 0.0;
inline constexpr f64 card_range_end = 360.0;
inline constexpr int card_travel = card_size.width - window_size.width;  // 576
inline constexpr f64 pixels_per_degree = card_travel / (card_range_end - card_range_start);  // 1.6
static_assert(pixels_per_degree == 1.6);

// The card's labels, left to right, one every 30 degrees of heading and 48
// pixels of strip; the left N is centred on column 39.
inline constexpr int first_label_column = 39;
inline constexpr int label_pitch = 48;
inline constexpr const char* card_labels[] = {"N",  "33", "30", "W", "24", "21", "S",
                                              "15", "12", "E",  "6", "3",  "N"};
inline constexpr int label_count = sizeof(card_labels) / sizeof(card_labels[0]);
static_assert(label_pitch == 30 * pixels_per_degree);
static_assert((label_count - 1) * label_pitch == card_travel, "N at both ends of the travel");

inline constexpr int label_column(int label) { return first_label_column + label * label_pitch; }

// The strip's x (a pixel's centre is x + 0.5) at `degrees` of card travel
// to the right of the left N; the card's headings fall from left to right.
inline constexpr f64 card_x_at(f64 degrees) { return first_label_column + 0.5 + degrees * pixels_per_degree; }

// Where the card stands for a heading: 360 minus the heading, and N (0.0)
// for headings outside 0 to 360 or not a number.
inline f64 card_position(f64 heading) {
    const f64 position = card_range_end - heading;
    if (!(at_least(position, card_range_start) && at_most(position, card_range_end))) return 0.0;
    return position;
}

// The card never moves vertically: its y range is 0 to 0.
inline constexpr f64 card_vertical_position = 1.0;

inline constexpr u32 failure_key_compass = 12;
inline constexpr u32 help_id = 0xA50E;

extern u32 light;
extern MovingImage card;
extern MovingImage card_lit;
extern MouseRect mouse_list[3];

}  // namespace zanth::compass
