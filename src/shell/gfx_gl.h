// The OpenGL backend's side of presenting, for the window shell: on a
// software GL driver the shell may keep the back buffer from frame to frame
// and present only what changed.
#pragma once

#include <string>
#include <vector>

#include "shell/gfx_soft.h"

namespace shell {

// Whether the GL context draws with a software rasteriser (Mesa's llvmpipe
// or softpipe), where every pixel drawn costs CPU time.
bool gl_software_driver();

// On a software driver: the shell presents the back buffer without swapping
// it (it then holds the last frame), so frames are drawn only where they
// changed; gl_last_damage says where. Off: every frame is drawn whole.
void gl_keep_back_buffer(bool on);
// The back buffer no longer holds the last frame (it was swapped): the next
// frame is drawn whole.
void gl_back_buffer_lost();
const soft::Damage& gl_last_damage();

// The damage check on GL, as the software backend's (gfx_soft.h): each
// frame drawn only where it changed is drawn once more in full and compared.
void gl_set_damage_check(bool on);
soft::DamageCheck gl_damage_check();

// The shape shader's source with its coverage fixed at 1, for the insides of
// shapes on a software driver; empty when its coverage lines are not found
// (those insides are then drawn by the shape shader itself, more slowly).
std::string shape_inside_source(const char* shape_source);

// A fragment source with its texture lookups replaced by opaque white, for
// draws whose texture is all opaque white on a software driver; empty when
// it samples no texture.
std::string white_source(const char* source);

// A fragment source with its float and vec2 uniforms taken from the
// vertices instead (two vec4 attributes, in declaration order), for a
// software driver; empty when they do not fit or a declaration is missing.
std::string uniforms_from_vertices(const char* source, const std::vector<UniformDesc>& uniforms);

}  // namespace shell
