#include "window/window_keys.h"

#include <SDL_keyboard.h>

namespace bench {

namespace {

struct Named {
    SDL_Keycode key;
    std::string_view name;
};

// The keys that type no character of their own.
// clang-format off
constexpr Named words[] = {
    {SDLK_SPACE, "Space"}, {SDLK_RETURN, "Enter"}, {SDLK_TAB, "Tab"}, {SDLK_BACKSPACE, "Backspace"},
    {SDLK_ESCAPE, "Escape"}, {SDLK_DELETE, "Delete"}, {SDLK_INSERT, "Insert"},
    {SDLK_HOME, "Home"}, {SDLK_END, "End"}, {SDLK_PAGEUP, "Page Up"}, {SDLK_PAGEDOWN, "Page Down"},
    {SDLK_RIGHT, "Right"}, {SDLK_LEFT, "Left"}, {SDLK_UP, "Up"}, {SDLK_DOWN, "Down"},
    {SDLK_F1, "F1"}, {SDLK_F2, "F2"}, {SDLK_F3, "F3"}, {SDLK_F4, "F4"}, {SDLK_F5, "F5"}, {SDLK_F6, "F6"},
    {SDLK_F7, "F7"}, {SDLK_F8, "F8"}, {SDLK_F9, "F9"}, {SDLK_F10, "F10"}, {SDLK_F11, "F11"}, {SDLK_F12, "F12"},
    {SDLK_KP_0, "Keypad 0"}, {SDLK_KP_1, "Keypad 1"}, {SDLK_KP_2, "Keypad 2"}, {SDLK_KP_3, "Keypad 3"},
    {SDLK_KP_4, "Keypad 4"}, {SDLK_KP_5, "Keypad 5"}, {SDLK_KP_6, "Keypad 6"}, {SDLK_KP_7, "Keypad 7"},
    {SDLK_KP_8, "Keypad 8"}, {SDLK_KP_9, "Keypad 9"},
    {SDLK_KP_PLUS, "Keypad +"}, {SDLK_KP_MINUS, "Keypad -"}, {SDLK_KP_MULTIPLY, "Keypad *"},
    {SDLK_KP_DIVIDE, "Keypad /"}, {SDLK_KP_PERIOD, "Keypad ."}, {SDLK_KP_ENTER, "Keypad Enter"},
};
// clang-format on

// Every printable character in one string, in code order, so that a
// character key's name is a view into it.
constexpr std::string_view printable =
    "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";

}  // namespace

std::string_view key_name(SDL_Keycode key) {
    for (const Named& w : words)
        if (w.key == key) return w.name;
    // SDL's keycode of a character key is the character it types unshifted.
    if (key > ' ' && key <= '~') {
        const SDL_Keycode lower = key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key;
        return printable.substr(static_cast<std::size_t>(lower - '!'), 1);
    }
    return {};
}

const KeyRow* key_row(SDL_Keycode key, Uint16 modifiers) {
    const std::string_view name = key_name(key);
    if (name.empty()) return nullptr;
    return key_row(name, (modifiers & KMOD_SHIFT) != 0);
}

}  // namespace bench
