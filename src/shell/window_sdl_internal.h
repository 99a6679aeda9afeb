// What the shell's SDL files share between them and nobody else sees.
#pragma once

#include <SDL.h>

namespace shell {

// overlay_sdl.cpp: whether an event belongs to an overlay window; the
// overlay then takes it (pointer and window events). Key events are left
// to the main window's input, which sees them whichever window has focus.
bool overlay_takes_event(const SDL_Event& event);
// overlay_sdl.cpp: once per pump, before the events.
void overlay_upkeep();

// window_sdl.cpp: the hints every start of SDL's video takes, the main
// window's or the overlay's alone.
void prepare_video();
// window_sdl.cpp: makes the main window's GL context current again after
// another window drew with a context of its own.
void make_main_context_current();

}  // namespace shell
