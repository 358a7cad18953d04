// The panel's visual language, once per lighting state. Day and lit artwork
// come from the same layout calls; only the theme passed in differs.
#pragma once

#include "bmp.h"

namespace art {

enum class Lighting { day, lit };

// Opaque black: readout boxes, and anything that must look black without
// turning transparent.
inline constexpr Rgb near_black{8, 8, 8};
inline constexpr Rgb white{255, 255, 255};

struct Theme {
    Lighting lighting;
    Rgb dial_face;          // matte black, opaque
    Rgb marking;            // graduations, numerals, pointers' labels
    Rgb marking_secondary;  // minor legends on a dial face
    Rgb panel;              // grey panel paint
    Rgb panel_edge_light, panel_edge_dark;
    Rgb placard;            // lettering painted on the panel
    Rgb bezel, bezel_light, bezel_dark;
    Rgb screw, screw_slot;
    Rgb metal, metal_light, metal_dark;  // toggle levers, knob skirts
    Rgb knob;               // black plastic knobs
    Rgb readout_box, readout_frame;
};

const Theme& theme(Lighting lighting);

enum class LampColour { red, amber, green, blue, white };

struct LampShades {
    Rgb glass;   // the cap or legend plate
    Rgb glow;    // centre of the light, or the legend's letters when lit
    Rgb legend;  // the letters on the plate
};

LampShades lamp_shades(LampColour colour, bool lit);

}  // namespace art
