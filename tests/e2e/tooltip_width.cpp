// Prints the width, in design units at scale 1, of the tooltip box the
// program draws for a text: the end-to-end tests tell a tooltip's text by
// the width of its box.
#include <cstdio>

#include "app/tooltip.h"
#include "draw/text.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tooltip_width TEXT\n");
        return 2;
    }
    DrawState state;
    state.regular_font = find_system_font(regular_font_candidates, FontWeight::regular);
    state.pixel_scale = 1;
    std::printf("%.2f\n", text_width(state, argv[1], tooltip_text_size, false) + 2 * tooltip_padding);
    return 0;
}
