// Approach progress indicator artwork: four lamps, amber and green, V/L and
// G.S., each a lit legend plate in a near-black housing (the lamps are drawn
// opaque, so no pixel of theirs may be exact black); and the four images
// that are entirely black: the background, the hidden switch's two images
// and the blank patch.
#include "api.h"
#include "generator.h"
#include "instruments.h"

namespace {

using namespace zanth::api;

// Nothing drawn: exact black in every pixel.
void draw_black(art::Canvas&) {}

void draw_lamp(art::Canvas& canvas, art::LampColour colour, std::string_view legend) {
    art::fill_rect(canvas, canvas.bounds(), art::near_black);
    art::annunciator(canvas, canvas.bounds().inset(1.5), {legend}, colour, true);
}

void draw_amber_vl(art::Canvas& canvas) { draw_lamp(canvas, art::LampColour::amber, "V/L"); }
void draw_green_vl(art::Canvas& canvas) { draw_lamp(canvas, art::LampColour::green, "V/L"); }
void draw_amber_gs(art::Canvas& canvas) { draw_lamp(canvas, art::LampColour::amber, "G.S."); }
void draw_green_gs(art::Canvas& canvas) { draw_lamp(canvas, art::LampColour::green, "G.S."); }

}  // namespace

ZANTH_ART_MODULE("zanth_api",
    {bitmap_background, background_size.width, background_size.height, 8, draw_black, "entirely black"},
    {bitmap_hidden_switch_set, hidden_switch_size.width, hidden_switch_size.height, 8, draw_black,
     "entirely black: the hidden switch, set"},
    {bitmap_hidden_switch_clear, hidden_switch_size.width, hidden_switch_size.height, 8, draw_black,
     "entirely black: the hidden switch, clear"},
    {bitmap_amber_vl, lamp_size.width, lamp_size.height, 8, draw_amber_vl, "amber lamp, V/L"},
    {bitmap_green_vl, lamp_size.width, lamp_size.height, 8, draw_green_vl, "green lamp, V/L"},
    {bitmap_amber_gs, lamp_size.width, lamp_size.height, 8, draw_amber_gs, "amber lamp, G.S."},
    {bitmap_green_gs, lamp_size.width, lamp_size.height, 8, draw_green_gs, "green lamp, G.S."},
    {bitmap_blank_patch, lamp_size.width, lamp_size.height, 8, draw_black, "entirely black: the blank patch"});
