// The window's keys: an SDL key, named as the bench's keyboard names keys
// (flight_keys.h), and the row it presses.
#pragma once

#include <SDL_keycode.h>

#include <string_view>

#include "session/flight_keys.h"

namespace bench {

// The name of an SDL key, or "" for a key the vocabulary has no name for.
std::string_view key_name(SDL_Keycode key);

// The row for a key pressed with these modifiers, or nullptr.
const KeyRow* key_row(SDL_Keycode key, Uint16 modifiers);

}  // namespace bench
