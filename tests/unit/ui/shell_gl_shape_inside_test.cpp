#include "shell/gfx_gl.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/shape_shader.h"

namespace {

// The insides of shapes on a software GL driver are drawn by the shape
// shader with its coverage fixed at 1, made from the shader's own source by
// replacing its coverage lines. A change to those lines would silently drop
// the faster program: the real shader must give one, differing only there.
TEST(GlShapeInside, TheShapeShaderGivesAnInsideProgram) {
    const std::string shape = shell::shape_fragment_source;
    const std::string inside = shell::shape_inside_source(shell::shape_fragment_source);
    ASSERT_FALSE(inside.empty());
    EXPECT_NE(inside.find("    float a = 1.0;\n"), std::string::npos);
    EXPECT_EQ(inside.find("u_stroke > 0.0"), std::string::npos);
    // Everything before the coverage is the shader's own text.
    const size_t coverage = shape.find("    float a = ");
    ASSERT_NE(coverage, std::string::npos);
    EXPECT_EQ(inside.substr(0, coverage), shape.substr(0, coverage));
}

TEST(GlShapeInside, AnotherSourceGivesNone) {
    EXPECT_TRUE(shell::shape_inside_source("void main() { gl_FragColor = vec4(1.0); }\n").empty());
}

// Draws whose texture is all opaque white take a variant of their program
// with each lookup replaced by white; a lookup left in place, or the text
// around it changed, would change or slow those draws.
TEST(GlWhiteSource, ReplacesEveryLookupAndNothingElse) {
    struct Case {
        const char* source;
        const char* white;  // "" when there is no variant
    };
    const Case cases[] = {
        {"c = texture2D(Texture, uv) * color;", "c = vec4(1.0) * color;"},
        {"c = texture2D(Texture, clamp(uv, 0.0, f(1.0))).a;", "c = vec4(1.0).a;"},
        {"a = texture2D(Texture, p); b = texture2D(Texture, q);", "a = vec4(1.0); b = vec4(1.0);"},
        {"gl_FragColor = color;", ""},
        {"c = texture2D(Texture, clamp(uv;", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(shell::white_source(c.source), c.white) << c.source;
}

TEST(GlWhiteSource, TheShapeShaderAndItsInsideGiveVariants) {
    for (const std::string& source :
         {std::string(shell::shape_fragment_source),
          shell::shape_inside_source(shell::shape_fragment_source)}) {
        const std::string white = shell::white_source(source.c_str());
        ASSERT_FALSE(white.empty());
        EXPECT_EQ(white.find("texture2D"), std::string::npos);
        EXPECT_NE(white.find("vec4 c = vec4(1.0) * color;"), std::string::npos);
    }
}

}  // namespace
