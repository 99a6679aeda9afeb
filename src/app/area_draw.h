// The pieces of the color area's picture, drawn by draw_color_area.
#pragma once

#include "app/area_layout.h"

struct AppState;

// Grid, ticks and labels over the plane of CMYK, HWB, OKLCH, YUV or YPBPR.
void draw_plane_overlay(const AppState& app, AreaPoint corner);
// Ticks, hue family names and the centre texts of the Munsell ring.
void draw_munsell_ring_overlay(const AppState& app, AreaPoint corner);
// The chromaticity chart: grid and labels, the colors, the spectral locus
// with wavelength marks, the sRGB triangle and the white point.
void draw_chart(AppState& app, AreaPoint corner);

// Lines one physical pixel wide.
void vertical_hairline(const AppState& app, float x, float y, float h, const Rgba& color);
void horizontal_hairline(const AppState& app, float x, float y, float w, const Rgba& color);
