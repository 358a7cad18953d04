// The simulator's side of a few key events, so that the panel can be
// operated on the bench: each row says which event moves which variable.
#include "host.h"

namespace bench {

namespace {

void set_to(Host& host, u32 token, double value) { host.set(token, value); }
void flip(Host& host, u32 token) { host.set(token, host.get(token) == 0.0 ? 1.0 : 0.0); }

struct Answer {
    u32 event;
    u32 token;
    enum { set_zero, set_one, toggle } action;
};

constexpr Answer answers[] = {
    {.event = 0x10220, .token = 0x14B, .action = Answer::set_zero},  // gear lever up
    {.event = 0x1021F, .token = 0x14B, .action = Answer::set_one},   // gear lever down
    {.event = 0x100D7, .token = 0x0E, .action = Answer::toggle},     // landing lights
    {.event = 0x10018, .token = 0x0B, .action = Answer::toggle},     // navigation lights, flash
    {.event = 0x10026, .token = 0x0A, .action = Answer::toggle},     // navigation lights, steady
};

}  // namespace

void answer_like_the_simulator(Host& host) {
    for (const Answer& a : answers) {
        host.answer(a.event, [a](Host& h, u32) {
            switch (a.action) {
            case Answer::set_zero: set_to(h, a.token, 0.0); break;
            case Answer::set_one: set_to(h, a.token, 1.0); break;
            case Answer::toggle: flip(h, a.token); break;
            }
        });
    }
}

}  // namespace bench
