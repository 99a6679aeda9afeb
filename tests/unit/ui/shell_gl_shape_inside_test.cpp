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

}  // namespace
