#include "shell/gfx_gl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// On a software driver the shape shader takes its uniforms from the
// vertices, so that shapes drawn one after another need no state change; a
// change to its declarations would silently drop that variant.
TEST(GlUniformsFromVertices, TheShapeShaderReadsEveryValueFromTheVaryings) {
    const std::vector<shell::UniformDesc> uniforms = {{"u_size", 2},  {"u_radius", 1}, {"u_stroke", 1},
                                                      {"u_blur", 1},  {"u_checker", 1}, {"u_inset", 2}};
    const std::string fed = shell::uniforms_from_vertices(shell::shape_fragment_source, uniforms);
    ASSERT_FALSE(fed.empty());
    EXPECT_EQ(fed.find("uniform float"), std::string::npos);
    EXPECT_EQ(fed.find("uniform vec2"), std::string::npos);
    for (const char* define : {"#define u_size fed0.xy", "#define u_radius fed0.z", "#define u_stroke fed0.w",
                               "#define u_blur fed1.x", "#define u_checker fed1.y", "#define u_inset fed1.zw"})
        EXPECT_NE(fed.find(define), std::string::npos) << define;
    // The coverage lines stay, so that the inside and white variants follow.
    EXPECT_FALSE(shell::shape_inside_source(fed.c_str()).empty());
    EXPECT_FALSE(shell::white_source(fed.c_str()).empty());
}

TEST(GlUniformsFromVertices, PacksWithoutSplittingAPairAndGivesUpWhenTheyDoNotFit) {
    const std::string source =
        "precision mediump float;\nuniform float a;\nuniform float b;\nuniform float c;\n"
        "uniform vec2 d;\nuniform vec2 e;\nvoid main() {}\n";
    struct Case {
        std::vector<shell::UniformDesc> uniforms;
        std::vector<const char*> defines;  // none: no variant
    };
    const Case cases[] = {
        {{{"a", 1}, {"b", 1}, {"c", 1}, {"d", 2}}, {"#define d fed1.xy"}},
        {{{"d", 2}, {"a", 1}, {"e", 2}}, {"#define d fed0.xy", "#define a fed0.z", "#define e fed1.xy"}},
        {{{"a", 1}, {"b", 1}, {"c", 1}, {"d", 2}, {"e", 2}, {"f", 1}}, {}},  // f is not declared
        {{{"d", 2}, {"e", 2}, {"a", 1}, {"b", 1}, {"c", 1}, {"d", 2}}, {}},  // more than 8 values
        {{{"a", 2}}, {}},                                                    // declared as a float
    };
    for (const Case& c : cases) {
        const std::string fed = shell::uniforms_from_vertices(source.c_str(), c.uniforms);
        EXPECT_EQ(fed.empty(), c.defines.empty()) << c.uniforms.size();
        for (const char* define : c.defines) EXPECT_NE(fed.find(define), std::string::npos) << define;
    }
}

}  // namespace
