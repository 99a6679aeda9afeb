// The OpenGL backend of the drawing layer (ES 2.0, or desktop GL 2.1 as
// fallback): compiles the materials' shaders and submits frame lists. On a
// software GL driver whose back buffer the window shell keeps from frame to
// frame, a frame is drawn only where it differs from the one before it
// (frame_damage.h), as the software backend does.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "shell/frame_damage.h"
#include "shell/gfx_backend.h"
#include "shell/gfx_gl.h"
#include "shell/gl_api.h"
#include "shell/shape_shader.h"

namespace shell {
namespace {

// The one vertex stage every material shares: positions through the
// camera, uv and color / 255 passed on.
const char* const vertex_source =
    "#version 100\n"
    "attribute vec3 position;\n"
    "attribute vec2 texcoord;\n"
    "attribute vec4 color0;\n"
    "varying mediump vec2 uv;\n"
    "varying lowp vec4 color;\n"
    "uniform mat4 Model;\n"
    "uniform mat4 Projection;\n"
    "void main() {\n"
    "    gl_Position = Projection * Model * vec4(position, 1.0);\n"
    "    color = color0 / 255.0;\n"
    "    uv = texcoord;\n"
    "}";

// The vertex stage of materials that take their uniforms from the vertices
// (uniforms_from_vertices): as vertex_source, with the values passed on.
const char* const fed_vertex_source =
    "#version 100\n"
    "attribute vec3 position;\n"
    "attribute vec2 texcoord;\n"
    "attribute vec4 color0;\n"
    "attribute vec4 params0;\n"
    "attribute vec4 params1;\n"
    "varying mediump vec2 uv;\n"
    "varying lowp vec4 color;\n"
    "varying highp vec4 fed0;\n"
    "varying highp vec4 fed1;\n"
    "uniform mat4 Model;\n"
    "uniform mat4 Projection;\n"
    "void main() {\n"
    "    gl_Position = Projection * Model * vec4(position, 1.0);\n"
    "    color = color0 / 255.0;\n"
    "    uv = texcoord;\n"
    "    fed0 = params0;\n"
    "    fed1 = params1;\n"
    "}";

const char* const default_fragment_source =
    "#version 100\n"
    "precision mediump float;\n"
    "varying mediump vec2 uv;\n"
    "varying lowp vec4 color;\n"
    "uniform sampler2D Texture;\n"
    "void main() {\n"
    "    gl_FragColor = texture2D(Texture, uv) * color;\n"
    "}";

// Clears inside a scissor as a drawn quad (see draw_fill): positions in
// clip space, one color for every fragment.
const char* const fill_vertex_source =
    "#version 100\n"
    "attribute vec3 position;\n"
    "void main() {\n"
    "    gl_Position = vec4(position, 1.0);\n"
    "}";

const char* const fill_fragment_source =
    "#version 100\n"
    "precision mediump float;\n"
    "uniform lowp vec4 fill;\n"
    "void main() {\n"
    "    gl_FragColor = fill;\n"
    "}";

struct GlUniform {
    int components = 1;
    GLint location = -1;
};

struct GlMaterial {
    GLuint program = 0;
    GLint projection_location = -1;
    bool alpha_blend = true;
    bool shape = false;  // the shape shader (shape_shader.h)
    // Takes its uniforms from the vertices (uniforms_from_vertices); by
    // uniform value, where in the vertex's parameters it goes.
    bool fed = false;
    std::vector<uint8_t> fed_slots;
    std::vector<GlUniform> uniforms;
    std::vector<float> applied;  // as last sent to GL
    bool applied_valid = false;
    Camera applied_camera;
    bool camera_valid = false;
};

// A vertex or index buffer kept from frame to frame and refilled in place:
// specifying its storage anew every frame (glBufferData) made the driver
// allocate and free it every frame.
struct StreamBuffer {
    GLuint name = 0;
    size_t capacity = 0;  // bytes
};

// Submissions take turns over a few buffer pairs, so that one seldom
// refills buffers that a frame still queued on the GPU reads.
constexpr size_t stream_buffer_pairs = 3;

// Every pixel a software GL driver draws costs CPU time; where the window
// shell can present parts of the back buffer without swapping it, the back
// buffer keeps the last frame and a frame is drawn only where it changed.
struct KeptFrames {
    bool software_driver = false;
    bool on = false;
    // The back buffer holds the last finished frame, `shown`.
    bool back_buffer_kept = false;
    FrameList shown;
    std::vector<FrameItem> shown_items;
    // Part of the frame being drawn went in without a limit.
    bool drew_whole = false;
    std::vector<FrameItem> items;
    std::vector<PixelRect> command_boxes;
    std::vector<uint32_t> first_items;  // per command, into items
    soft::Damage damage;
    // The damage check: every frame drawn in full as well, and compared.
    bool check = false;
    std::vector<uint8_t> pixels, reference;
    soft::DamageCheck check_counts;
};

// One draw call (or clear) of a frame, with the state it needs. A software
// driver copies tens of kilobytes of its state at every draw whose program,
// texture, blending or uniforms differ from the draw before, so limited
// redraws put draws of the same state next to each other where that gives
// the same pixels.
struct DrawOp {
    enum class Kind : uint8_t { draw, fill, clear };
    Kind kind = Kind::draw;
    bool blend = false;
    bool scissor_on = false;
    GlMaterial* material = nullptr;
    GLuint texture = 0;               // 0: the program samples no texture
    const float* uniforms = nullptr;  // the material's values; null for none
    uint32_t command = 0;
    uint32_t index_offset = 0, index_count = 0;
    // Origin top-left. The op changes the pixels of `box`: those of its
    // geometry's bounds `reach` inside the scissor. Any scissor that leaves
    // `box` of `reach` (or none, where they are the same) draws the same
    // pixels, and a software driver copies its state anew at every scissor
    // change, so the one set is kept while it does.
    PixelRect scissor, reach, box;
};

// Bounds beyond any framebuffer: geometry that may reach anywhere.
constexpr PixelRect everywhere{-(1 << 30), -(1 << 30), 1 << 30, 1 << 30};

// Ops of the same state drawn one after another (order_by_state), as a list
// through DrawOrder::next.
struct OpGroup {
    uint32_t head = 0, tail = 0;
    PixelRect bounds;  // of its ops' boxes
};

struct DrawOrder {
    std::vector<DrawOp> ops;
    std::vector<uint32_t> order;  // into ops
    std::vector<OpGroup> groups;
    std::vector<uint32_t> next;  // by op: the next op of its group
};

// Uniform values a vertex can carry: two vec4 attributes.
constexpr size_t fed_params = 8;

struct GlState {
    bool es = false;
    bool highp = false;
    // Desktop drivers without ARB_ES2_compatibility reject "#version 100".
    bool translate_to_glsl120 = false;
    std::array<StreamBuffer, stream_buffer_pairs> vertex_buffers{}, index_buffers{};
    size_t buffer_turn = 0;
    std::vector<GlMaterial> materials;
    // By slot, on a software driver: a shape material's inside program.
    std::vector<GlMaterial> insides;
    // By slot, on a software driver: the material and its inside program
    // for a texture whose every texel is opaque white (white_source).
    std::vector<GlMaterial> white_materials, white_insides;
    std::vector<GLuint> textures;  // by slot; 0 for a free slot
    // By slot, on a software driver: every texel's alpha is 255; every
    // texel is opaque white.
    std::vector<bool> opaque_textures, white_textures;
    KeptFrames kept;
    // The quad and program of draw_fill, made on a software driver.
    GLuint fill_program = 0;
    GLint fill_location = -1;
    GLuint fill_quad = 0;
    std::array<float, 4> fill_applied{-1, -1, -1, -1};
    GLuint frame_vertex_buffer = 0;  // the one the frame's geometry is in
    bool indices_raised = false;     // by their command's first vertex
    std::vector<uint16_t> raised_indices;
    // Per vertex, the uniforms of materials that take them from there.
    bool any_fed = false;
    std::array<StreamBuffer, stream_buffer_pairs> param_buffers{};
    std::vector<std::array<float, fed_params>> params;
    GLuint frame_param_buffer = 0;
    DrawOrder draw_order;
};

GlState gl_state;

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '\0'))
        text.pop_back();
    return text;
}

void replace_word(std::string* text, std::string_view word, std::string_view with) {
    auto is_ident = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_';
    };
    size_t at = 0;
    while ((at = text->find(word, at)) != std::string::npos) {
        size_t end = at + word.size();
        bool whole = (at == 0 || !is_ident((*text)[at - 1])) &&
                     (end == text->size() || !is_ident((*text)[end]));
        if (whole) {
            text->replace(at, word.size(), with);
            at += with.size();
        } else {
            at = end;
        }
    }
}

// Mesa's llvmpipe evaluates mediump with 16-bit floats, which visibly bends
// the edges of large distance-field shapes; where the driver offers highp in
// fragment shaders every mediump is raised to highp.
std::string raise_precision(const char* source) {
    std::string text = source;
    if (gl_state.highp) replace_word(&text, "mediump", "highp");
    return text;
}

// GLSL ES 1.00 to GLSL 1.20: precision qualifiers become empty macros and
// precision statements are blanked (keeping the line numbers of the log).
std::string to_glsl120(const std::string& source) {
    std::string out;
    size_t pos = 0;
    bool first = true;
    while (pos <= source.size()) {
        size_t end = source.find('\n', pos);
        if (end == std::string::npos) end = source.size();
        std::string_view line(source.data() + pos, end - pos);
        if (first && line.starts_with("#version")) {
            out += "#version 120\n#define lowp\n#define mediump\n#define highp";
        } else if (line.find_first_not_of(" \t") != std::string_view::npos &&
                   line.substr(line.find_first_not_of(" \t")).starts_with("precision ")) {
            // blank line instead of the precision statement
        } else {
            out += line;
        }
        first = false;
        if (end == source.size()) break;
        out += '\n';
        pos = end + 1;
    }
    return out;
}

GLuint compile_shader(GLenum type, const std::string& source, std::string* log) {
    GLuint shader = gl::glCreateShader(type);
    const char* text = source.c_str();
    gl::glShaderSource(shader, 1, &text, nullptr);
    gl::glCompileShader(shader);
    GLint ok = 0;
    gl::glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    gl::glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string info(static_cast<size_t>(std::max(length, 1)), '\0');
    gl::glGetShaderInfoLog(shader, length, nullptr, info.data());
    *log = trimmed(info);
    if (log->empty()) *log = "compilation failed";
    gl::glDeleteShader(shader);
    return 0;
}

bool compile_pair(const std::string& vs, const std::string& fs, GLuint* vertex, GLuint* fragment,
                  std::string* error) {
    std::string log;
    *vertex = compile_shader(GL_VERTEX_SHADER, vs, &log);
    if (!*vertex) {
        *error = "vertex shader: " + log;
        return false;
    }
    *fragment = compile_shader(GL_FRAGMENT_SHADER, fs, &log);
    if (!*fragment) {
        gl::glDeleteShader(*vertex);
        *error = "fragment shader: " + log;
        return false;
    }
    return true;
}

bool link_program(const std::string& vs, const std::string& fs, GLuint* out,
                  std::string* error) {
    GLuint vertex = 0, fragment = 0;
    if (!compile_pair(vs, fs, &vertex, &fragment, error)) return false;
    GLuint program = gl::glCreateProgram();
    gl::glAttachShader(program, vertex);
    gl::glAttachShader(program, fragment);
    gl::glBindAttribLocation(program, 0, "position");
    gl::glBindAttribLocation(program, 1, "texcoord");
    gl::glBindAttribLocation(program, 2, "color0");
    gl::glBindAttribLocation(program, 3, "params0");
    gl::glBindAttribLocation(program, 4, "params1");
    gl::glLinkProgram(program);
    gl::glDeleteShader(vertex);
    gl::glDeleteShader(fragment);
    GLint ok = 0;
    gl::glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        gl::glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string info(static_cast<size_t>(std::max(length, 1)), '\0');
        gl::glGetProgramInfoLog(program, length, nullptr, info.data());
        *error = "link: " + trimmed(info);
        gl::glDeleteProgram(program);
        return false;
    }
    *out = program;
    return true;
}

// On desktop GL the ES source is tried first; some drivers reject it at
// compile time, others (Mesa without ARB_ES2_compatibility) only at link
// time, so either failure falls back to the GLSL 1.20 translation.
bool build_program(const char* fragment_source, GLuint* out, std::string* error,
                   const char* vertex = vertex_source) {
    const std::string vs = raise_precision(vertex);
    const std::string fs = raise_precision(fragment_source);
    std::string es_error;
    if (!gl_state.translate_to_glsl120 && link_program(vs, fs, out, &es_error)) return true;
    if (gl_state.es) {
        *error = es_error;
        return false;
    }
    std::string translated_error;
    if (link_program(to_glsl120(vs), to_glsl120(fs), out, &translated_error)) {
        gl_state.translate_to_glsl120 = true;
        return true;
    }
    *error = es_error.empty() ? translated_error : es_error + " / as GLSL 1.20: " + translated_error;
    return false;
}

// Where each uniform value goes among a vertex's fed_params: in declaration
// order, a vec2 never split between the two vec4s. False when they do not fit.
bool fed_slots(const std::vector<UniformDesc>& uniforms, std::vector<uint8_t>* slots) {
    slots->clear();
    size_t at = 0;
    for (const UniformDesc& uniform : uniforms) {
        const size_t n = uniform.components == 2 ? 2 : 1;
        if (n == 2 && at % 4 == 3) ++at;
        if (at + n > fed_params) return false;
        for (size_t k = 0; k < n; ++k) slots->push_back(static_cast<uint8_t>(at++));
    }
    return true;
}

bool make_material(const char* fragment_source, const std::vector<UniformDesc>& uniforms,
                   bool alpha_blend, bool shape, bool fed, GlMaterial* out, std::string* error) {
    GlMaterial material;
    material.alpha_blend = alpha_blend;
    material.shape = shape;
    material.fed = fed;
    if (!build_program(fragment_source, &material.program, error,
                       fed ? fed_vertex_source : vertex_source))
        return false;
    if (fed) fed_slots(uniforms, &material.fed_slots);
    material.projection_location = gl::glGetUniformLocation(material.program, "Projection");
    size_t values = 0;
    for (const UniformDesc& desc : uniforms) {
        GlUniform uniform;
        uniform.components = desc.components == 2 ? 2 : 1;
        uniform.location = gl::glGetUniformLocation(material.program, desc.name.c_str());
        values += static_cast<size_t>(uniform.components);
        material.uniforms.push_back(uniform);
    }
    material.applied.assign(values, 0.0f);
    gl::glUseProgram(material.program);
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const GLint model_location = gl::glGetUniformLocation(material.program, "Model");
    if (model_location >= 0) gl::glUniformMatrix4fv(model_location, 1, GL_FALSE, identity);
    const GLint texture_location = gl::glGetUniformLocation(material.program, "Texture");
    if (texture_location >= 0) gl::glUniform1i(texture_location, 0);
    gl::glUseProgram(0);
    *out = std::move(material);
    return true;
}

bool gl_create_material(int slot, const char* original_source, FragmentProgram,
                        const std::vector<UniformDesc>& uniforms, bool alpha_blend,
                        std::string* error) {
    const bool shape = original_source == shape_fragment_source;
    // On a software driver a material takes its uniforms from the vertices
    // where it can: its draws then differ in no state that the driver copies
    // anew for every draw.
    const std::string fed_source = gl_state.kept.software_driver && gl_state.highp && !uniforms.empty()
                                       ? uniforms_from_vertices(original_source, uniforms)
                                       : std::string();
    GlMaterial material;
    std::string unused_error;
    const bool fed = !fed_source.empty() && make_material(fed_source.c_str(), uniforms, alpha_blend,
                                                          shape, true, &material, &unused_error);
    if (!fed && !make_material(original_source, uniforms, alpha_blend, shape, false, &material, error))
        return false;
    const char* fragment_source = fed ? fed_source.c_str() : original_source;
    // On a software driver, faster programs for some draws; where one
    // cannot be made its program stays 0 and the material's own is used.
    // White variants only of the default material and the shape shader:
    // llvmpipe runs some programs without texture lookups through a
    // fixed-point path of its own, which drew a test material's uv.y as 0;
    // these two use operations that path does not take.
    GlMaterial inside, white, white_inside;
    const bool whitened = original_source == default_fragment_source || shape;
    if (gl_state.kept.software_driver) {
        const std::string inside_source = shape ? shape_inside_source(fragment_source) : std::string();
        if (!inside_source.empty())
            make_material(inside_source.c_str(), uniforms, alpha_blend, false, fed, &inside,
                          &unused_error);
        const std::string white_fragment = whitened ? white_source(fragment_source) : std::string();
        if (!white_fragment.empty())
            make_material(white_fragment.c_str(), uniforms, alpha_blend, shape, fed, &white,
                          &unused_error);
        const std::string white_inside_source =
            whitened && inside.program ? white_source(inside_source.c_str()) : std::string();
        if (!white_inside_source.empty())
            make_material(white_inside_source.c_str(), uniforms, alpha_blend, false, fed,
                          &white_inside, &unused_error);
    }
    gl_state.any_fed |= fed;
    const size_t count = std::max(gl_state.materials.size(), static_cast<size_t>(slot) + 1);
    for (auto* materials : {&gl_state.materials, &gl_state.insides, &gl_state.white_materials,
                            &gl_state.white_insides}) {
        materials->resize(count);
        if ((*materials)[slot].program) gl::glDeleteProgram((*materials)[slot].program);
    }
    gl_state.materials[slot] = std::move(material);
    gl_state.insides[slot] = std::move(inside);
    gl_state.white_materials[slot] = std::move(white);
    gl_state.white_insides[slot] = std::move(white_inside);
    return true;
}

void gl_shutdown() {
    for (const auto* materials : {&gl_state.materials, &gl_state.insides,
                                  &gl_state.white_materials, &gl_state.white_insides})
        for (const GlMaterial& material : *materials)
            if (material.program) gl::glDeleteProgram(material.program);
    for (const GLuint texture : gl_state.textures)
        if (texture) gl::glDeleteTextures(1, &texture);
    for (auto* buffers : {&gl_state.vertex_buffers, &gl_state.index_buffers, &gl_state.param_buffers})
        for (const StreamBuffer& buffer : *buffers)
            if (buffer.name) gl::glDeleteBuffers(1, &buffer.name);
    if (gl_state.fill_program) gl::glDeleteProgram(gl_state.fill_program);
    if (gl_state.fill_quad) gl::glDeleteBuffers(1, &gl_state.fill_quad);
    // The check's counts are read after the window closes.
    const bool check = gl_state.kept.check;
    const soft::DamageCheck counts = gl_state.kept.check_counts;
    gl_state = GlState{};
    gl_state.kept.check = check;
    gl_state.kept.check_counts = counts;
}

// A software GL driver (Mesa's llvmpipe) allocates the memory it bins a
// frame's triangles in as it draws and frees it when the frame is done. Once
// more than 128 KB lay free at the top of the heap, glibc gave them back to
// the kernel, and the next frame had to fault in fresh zeroed pages: about a
// megabyte a frame, over 40 % of a drag's CPU spent in the kernel. Kept, the
// memory serves the next frame. Blocks of 4 MB and more still come from mmap
// and go back when freed.
void keep_freed_memory_for_the_next_frame() {
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, 32 << 20);
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
#endif
}

// Mesa's software rasterisers.
bool is_software_driver() {
    const char* renderer = reinterpret_cast<const char*>(gl::glGetString(GL_RENDERER));
    if (!renderer) return false;
    const std::string_view name = renderer;
    return name.find("llvmpipe") != std::string_view::npos ||
           name.find("softpipe") != std::string_view::npos;
}

bool gl_init(std::string* error) {
    const bool check = gl_state.kept.check;
    const soft::DamageCheck counts = gl_state.kept.check_counts;
    gl_state = GlState{};
    gl_state.kept.check = check;
    gl_state.kept.check_counts = counts;
    std::string missing;
    if (!gl::load_functions(&missing)) {
        *error = missing;
        return false;
    }
    const char* version = reinterpret_cast<const char*>(gl::glGetString(GL_VERSION));
    if (!version) {
        *error = "the GL context reports no version";
        return false;
    }
    std::string_view version_text = version;
    gl_state.es = version_text.starts_with("OpenGL ES");
    int major = 0, minor = 0;
    {
        size_t digit = version_text.find_first_of("0123456789");
        if (digit != std::string_view::npos) std::sscanf(version + digit, "%d.%d", &major, &minor);
    }
    if (major < 2) {
        *error = std::string("OpenGL 2.0 or later is needed, the context offers ") + version;
        return false;
    }

    gl_state.highp = true;  // desktop GL computes fragment floats in full precision
    if (gl_state.es) {
        GLint range[2] = {0, 0};
        GLint precision = 0;
        if (gl::glGetShaderPrecisionFormat)
            gl::glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
        gl_state.highp = precision > 0;
    }

    for (auto* buffers : {&gl_state.vertex_buffers, &gl_state.index_buffers, &gl_state.param_buffers})
        for (StreamBuffer& buffer : *buffers) gl::glGenBuffers(1, &buffer.name);
    keep_freed_memory_for_the_next_frame();
    gl_state.kept.software_driver = is_software_driver();

    std::string shader_error;
    if (!gl_create_material(0, default_fragment_source, nullptr, {}, true, &shader_error)) {
        *error = "default material: " + shader_error;
        gl_shutdown();
        return false;
    }
    if (gl_state.kept.software_driver) {
        // Without it scissored clears take the driver's own quad path.
        if (!build_program(fill_fragment_source, &gl_state.fill_program, &shader_error,
                           fill_vertex_source)) {
            *error = "fill program: " + shader_error;
            gl_shutdown();
            return false;
        }
        gl_state.fill_location = gl::glGetUniformLocation(gl_state.fill_program, "fill");
        static const float corners[12] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
        gl::glGenBuffers(1, &gl_state.fill_quad);
        gl::glBindBuffer(GL_ARRAY_BUFFER, gl_state.fill_quad);
        gl::glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    }
    return true;
}

void upload(GLuint name, int width, int height, const uint8_t* rgba) {
    gl::glBindTexture(GL_TEXTURE_2D, name);
    gl::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

bool all_opaque(const uint8_t* rgba, size_t texels) {
    // The AND of all texels has alpha 255 exactly when every texel has.
    uint32_t all = 0xFFFFFFFFu;
    for (size_t i = 0; i < texels; ++i) {
        uint32_t texel;
        std::memcpy(&texel, rgba + i * 4, 4);
        all &= texel;
    }
    uint8_t bytes[4];
    std::memcpy(bytes, &all, 4);
    return bytes[3] == 255;
}

bool all_white(const uint8_t* rgba, size_t texels) {
    return std::all_of(rgba, rgba + texels * 4, [](uint8_t byte) { return byte == 255; });
}

// Where a draw is known opaque, a software driver can leave blending off and
// not read the pixels under it; where its texture is white, it need not
// sample it.
void note_opacity(int slot, bool whole, const uint8_t* rgba, size_t texels) {
    if (!gl_state.kept.software_driver) return;
    auto& opaque = gl_state.opaque_textures;
    auto& white = gl_state.white_textures;
    if (opaque.size() <= static_cast<size_t>(slot)) {
        opaque.resize(static_cast<size_t>(slot) + 1);
        white.resize(static_cast<size_t>(slot) + 1);
    }
    const bool rows_opaque = rgba && all_opaque(rgba, texels);
    const bool rows_white = rows_opaque && all_white(rgba, texels);
    opaque[slot] = whole ? rows_opaque : opaque[slot] && rows_opaque;
    white[slot] = whole ? rows_white : white[slot] && rows_white;
}

void gl_create_texture(int slot, int width, int height, const uint8_t* rgba) {
    note_opacity(slot, true, rgba, static_cast<size_t>(width) * height);
    GLuint name = 0;
    gl::glGenTextures(1, &name);
    gl::glBindTexture(GL_TEXTURE_2D, name);
    gl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    if (gl_state.textures.size() <= static_cast<size_t>(slot))
        gl_state.textures.resize(static_cast<size_t>(slot) + 1, 0);
    gl_state.textures[slot] = name;
}

void gl_update_texture(int slot, int width, int height, const uint8_t* rgba) {
    note_opacity(slot, true, rgba, static_cast<size_t>(width) * height);
    upload(gl_state.textures[slot], width, height, rgba);
}

void gl_update_rows(int slot, int width, int y, int rows, const uint8_t* rgba) {
    note_opacity(slot, false, rgba, static_cast<size_t>(width) * rows);
    gl::glBindTexture(GL_TEXTURE_2D, gl_state.textures[slot]);
    gl::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

bool gl_take_texture(int, std::vector<uint8_t>&) { return false; }

void gl_destroy_texture(int slot) {
    gl::glDeleteTextures(1, &gl_state.textures[slot]);
    gl_state.textures[slot] = 0;
}

void apply_projection(GlMaterial& material, const Camera& camera) {
    if (material.camera_valid && material.applied_camera == camera) return;
    const float matrix[16] = {camera.scale_x,  0, 0, 0, 0, camera.scale_y, 0, 0, 0, 0, 1, 0,
                              camera.offset_x, camera.offset_y, 0, 1};
    if (material.projection_location >= 0)
        gl::glUniformMatrix4fv(material.projection_location, 1, GL_FALSE, matrix);
    material.applied_camera = camera;
    material.camera_valid = true;
}

void apply_uniforms(GlMaterial& material, const float* values) {
    size_t offset = 0;
    for (const GlUniform& uniform : material.uniforms) {
        const float* value = values + offset;
        float* applied = material.applied.data() + offset;
        offset += static_cast<size_t>(uniform.components);
        bool same = material.applied_valid && applied[0] == value[0] &&
                    (uniform.components == 1 || applied[1] == value[1]);
        if (same || uniform.location < 0) continue;
        if (uniform.components == 2)
            gl::glUniform2f(uniform.location, value[0], value[1]);
        else
            gl::glUniform1f(uniform.location, value[0]);
        std::copy(value, value + uniform.components, applied);
    }
    material.applied_valid = true;
}

void set_vertex_pointers(uint32_t first_vertex) {
    const size_t base = first_vertex * sizeof(Vertex);
    const auto at = [base](size_t field) { return reinterpret_cast<const void*>(base + field); };
    gl::glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, x)));
    gl::glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, u)));
    gl::glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(Vertex),
                              at(offsetof(Vertex, color)));
    if (!gl_state.any_fed) return;
    constexpr size_t stride = fed_params * sizeof(float);
    const size_t params = first_vertex * stride;
    gl::glBindBuffer(GL_ARRAY_BUFFER, gl_state.frame_param_buffer);
    gl::glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(params));
    gl::glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(params + 4 * sizeof(float)));
    gl::glBindBuffer(GL_ARRAY_BUFFER, gl_state.frame_vertex_buffer);
}

// Every vertex of a draw with a material that takes its uniforms from the
// vertices carries the draw's values; other vertices carry zeros.
void fill_params(const FrameList& frame) {
    std::vector<std::array<float, fed_params>>& params = gl_state.params;
    params.assign(frame.vertices.size(), {});
    for (const Command& command : frame.commands) {
        if (command.kind != CommandKind::draw || command.material >= gl_state.materials.size())
            continue;
        const GlMaterial& material = gl_state.materials[command.material];
        if (!material.fed) continue;
        std::array<float, fed_params> values{};
        const size_t count = std::min<size_t>(command.uniform_count, material.fed_slots.size());
        for (size_t k = 0; k < count; ++k)
            values[material.fed_slots[k]] = frame.uniforms[command.uniform_offset + k];
        const size_t end = std::min<size_t>(command.vertex_offset + command.vertex_count, params.size());
        for (size_t v = command.vertex_offset; v < end; ++v) params[v] = values;
    }
}

// Leaves the buffer bound to `target` holding `bytes` of `data`; its
// storage is specified again only when it has to grow.
void refill(GLenum target, StreamBuffer& buffer, const void* data, size_t bytes) {
    gl::glBindBuffer(target, buffer.name);
    if (bytes > buffer.capacity) {
        // Half again as much, so that a frame a little larger fits too.
        buffer.capacity = std::max(bytes + bytes / 2, size_t{16} << 10);
        gl::glBufferData(target, static_cast<GLsizeiptr>(buffer.capacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) gl::glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

bool overlap(const PixelRect& a, const PixelRect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// The pixels of `limit` a command may write: a clear ignores the scissor.
PixelRect command_area(const Command& command, const PixelRect& limit) {
    if (command.kind == CommandKind::clear || !command.scissor.enabled) return limit;
    const Scissor& s = command.scissor;
    return intersection(limit, {s.x, s.y, s.x + s.w, s.y + s.h});
}

void upload_geometry(const FrameList& frame) {
    const size_t turn = gl_state.buffer_turn;
    gl_state.buffer_turn = (turn + 1) % stream_buffer_pairs;
    refill(GL_ARRAY_BUFFER, gl_state.vertex_buffers[turn], frame.vertices.data(),
           frame.vertices.size() * sizeof(Vertex));
    gl_state.frame_vertex_buffer = gl_state.vertex_buffers[turn].name;
    // Indices raised by their command's first vertex where they still fit 16
    // bits: every draw then reads its vertices through the same pointers, and
    // a software driver need not take in new vertex arrays between draws.
    gl_state.indices_raised = frame.vertices.size() <= max_batch_vertices;
    const uint16_t* indices = frame.indices.data();
    if (gl_state.indices_raised) {
        std::vector<uint16_t>& raised = gl_state.raised_indices;
        raised.assign(frame.indices.begin(), frame.indices.end());
        for (const Command& command : frame.commands) {
            if (command.kind != CommandKind::draw || command.vertex_offset == 0) continue;
            const size_t end = std::min<size_t>(command.index_offset + command.index_count, raised.size());
            for (size_t k = command.index_offset; k < end; ++k)
                raised[k] = static_cast<uint16_t>(raised[k] + command.vertex_offset);
        }
        indices = raised.data();
    }
    refill(GL_ELEMENT_ARRAY_BUFFER, gl_state.index_buffers[turn], indices,
           frame.indices.size() * sizeof(uint16_t));
    const GLuint attributes = gl_state.any_fed ? 5 : 3;
    if (gl_state.any_fed) {
        fill_params(frame);
        refill(GL_ARRAY_BUFFER, gl_state.param_buffers[turn], gl_state.params.data(),
               gl_state.params.size() * sizeof(gl_state.params[0]));
        gl_state.frame_param_buffer = gl_state.param_buffers[turn].name;
        gl::glBindBuffer(GL_ARRAY_BUFFER, gl_state.frame_vertex_buffer);
    }
    for (GLuint attribute = 0; attribute < attributes; ++attribute)
        gl::glEnableVertexAttribArray(attribute);
}

// How the inside of a split shape is drawn.
enum class Inside {
    nothing,           // an outline's inside: coverage 0
    default_material,  // texture times color: a fill without inset or checkerboard
    inside_program,    // the shape shader without its coverage (shape_inside_source)
};

// Where a shape request's pixels are decided by the shape shader: the
// quad's pixels minus the inside, up to three disjoint rectangles in top to
// bottom order, within which the shader's coverage is exactly 0 (outline)
// or exactly 1 (fill).
struct ShapeSplit {
    std::array<PixelRect, 3> inner{};
    int inner_count = 0;
    Inside inside = Inside::nothing;
    bool opaque = false;  // the inside's pixels are all opaque
};

constexpr uint16_t quad_pattern[6] = {0, 1, 2, 0, 2, 3};

// For an axis-aligned quad of draw_rect / draw_texture_rect (corners
// clockwise from the top-left, texture coordinates 0 to 1) drawn with the
// shape shader; false for anything else, which is drawn as it is.
bool split_shape(const FrameList& frame, const Command& command, const FrameItem& item,
                 bool inside_program, ShapeSplit* split) {
    if (item.vertex_count != 4 || item.index_count != 6) return false;
    const uint16_t* indices = frame.indices.data() + item.index_offset;
    for (int k = 0; k < 6; ++k)
        if (indices[k] - item.first_vertex != quad_pattern[k]) return false;
    const Vertex* v = frame.vertices.data() + item.vertex_offset;
    if (v[0].u != 0 || v[0].v != 0 || v[1].u != 1 || v[1].v != 0 || v[2].u != 1 || v[2].v != 1 ||
        v[3].u != 0 || v[3].v != 1)
        return false;
    if (v[0].y != v[1].y || v[1].x != v[2].x || v[2].y != v[3].y || v[3].x != v[0].x) return false;
    const float* u = frame.uniforms.data() + command.uniform_offset;
    if (command.uniform_count < 8) return false;
    const float size_x = u[0], size_y = u[1], radius = u[2], stroke = u[3], blur = u[4];
    const float checker = u[5], inset_x = u[6], inset_y = u[7];
    if (!(size_x > 0) || !(size_y > 0) || !(blur >= 1) || !(radius >= 0)) return false;
    const bool outline = stroke > 0;
    // The default material samples at uv, textured fills at clamp(uv, 0.002,
    // 0.998) squeezed by the inset: the same well inside a fill without
    // inset or checkerboard. Other fills' insides take the inside program.
    const bool white = command.texture == 0;
    const bool plain = checker <= 0 && (white || (inset_x == 0 && inset_y == 0));
    if (outline)
        split->inside = Inside::nothing;
    else if (plain)
        split->inside = Inside::default_material;
    else if (inside_program)
        split->inside = Inside::inside_program;
    else
        return false;
    // Wherever q.x <= 0 or q.y <= 0 (outside the corners' squares) the
    // distance is that to the box, max(|p| - half_size); the coverage is 0
    // where d <= -0.5 - stroke (outline) and 1 where d <= -0.5 * blur (fill).
    // `full` bounds |p| for that, `core` also keeps q <= 0 on its axis: the
    // inside is the cross of (core x, full y) and (full x, core y).
    const float limit = outline ? 0.5f + stroke : 0.5f * blur;
    const float half_x = size_x * 0.5f - (blur - 1.0f) * 0.5f;
    const float half_y = size_y * 0.5f - (blur - 1.0f) * 0.5f;
    float full_x = half_x - limit, full_y = half_y - limit;
    if (split->inside == Inside::default_material && !white) {
        full_x = std::min(full_x, 0.498f * size_x);
        full_y = std::min(full_y, 0.498f * size_y);
    }
    const float core_x = std::min(half_x - radius, full_x);
    const float core_y = std::min(half_y - radius, full_y);
    // The quad in framebuffer pixels, origin top-left, as the rasteriser
    // maps it; the inside is kept a pixel clear of where the shader decides.
    const Camera& c = command.camera;
    const float half_w = static_cast<float>(frame.target_width) * 0.5f;
    const float half_h = static_cast<float>(frame.target_height) * 0.5f;
    const float x0 = (v[0].x * c.scale_x + c.offset_x) * half_w + half_w;
    const float x1 = (v[2].x * c.scale_x + c.offset_x) * half_w + half_w;
    const float y0 = static_cast<float>(frame.target_height) - ((v[0].y * c.scale_y + c.offset_y) * half_h + half_h);
    const float y1 = static_cast<float>(frame.target_height) - ((v[2].y * c.scale_y + c.offset_y) * half_h + half_h);
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
        return false;
    const float margin = 1.0f;
    const float scale_x = std::fabs(x1 - x0) / size_x, scale_y = std::fabs(y1 - y0) / size_y;
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    // Pixel i is inside when its centre i + 0.5 is.
    const auto box = [&](float reach_x, float reach_y) {
        const float px = reach_x * scale_x - margin, py = reach_y * scale_y - margin;
        if (!(px > 0) || !(py > 0)) return PixelRect{};
        const float lx = cx - px, rx = cx + px, ty = cy - py, by = cy + py;
        if (std::fabs(lx) > 1e8f || std::fabs(rx) > 1e8f || std::fabs(ty) > 1e8f ||
            std::fabs(by) > 1e8f)
            return PixelRect{};
        const auto first = [](float edge) { return static_cast<int>(std::ceil(edge - 0.5f)); };
        const auto end = [](float edge) { return static_cast<int>(std::floor(edge - 0.5f)) + 1; };
        return PixelRect{first(lx), first(ty), end(rx), end(by)};
    };
    const PixelRect tall = box(core_x, full_y), wide = box(full_x, core_y);
    split->inner_count = 0;
    const auto add = [split](const PixelRect& r) {
        if (!r.empty()) split->inner[split->inner_count++] = r;
    };
    if (wide.empty()) {
        add(tall);
    } else {
        // `tall` is no wider than `wide` and `wide` no taller than `tall`.
        add({tall.x0, tall.y0, tall.x1, wide.y0});
        add(wide);
        add({tall.x0, wide.y1, tall.x1, tall.y1});
    }
    // A checkerboard's pixels are opaque whatever the texture; otherwise
    // the texture and the vertex colors decide.
    split->opaque = checker > 0;
    if (!split->opaque && static_cast<size_t>(command.texture) < gl_state.opaque_textures.size() &&
        gl_state.opaque_textures[command.texture]) {
        split->opaque = true;
        for (uint32_t k = 0; k < item.vertex_count; ++k) split->opaque &= v[k].color.a == 255;
    }
    return split->inner_count > 0;
}

// `part` minus the rectangles `holes` (disjoint, each below the one before,
// none reaching out of its rows into another's), as disjoint rectangles.
int cut_out(const PixelRect& part, const PixelRect* holes, int hole_count, PixelRect* out) {
    int count = 0;
    const auto add = [&](const PixelRect& r) {
        if (!r.empty()) out[count++] = r;
    };
    int y = part.y0;
    for (int k = 0; k < hole_count; ++k) {
        const PixelRect hole = intersection(holes[k], part);
        if (hole.empty()) continue;
        add({part.x0, y, part.x1, hole.y0});
        add({part.x0, hole.y0, hole.x0, hole.y1});
        add({hole.x1, hole.y0, part.x1, hole.y1});
        y = hole.y1;
    }
    add({part.x0, y, part.x1, part.y1});
    return count;
}

// On llvmpipe a draw call costs about as much CPU time as the shape shader
// spends on this many pixels (measured: ~7 us against ~28 ns a pixel), and
// the default material about a quarter of the shape shader's per pixel.
constexpr long draw_cost_in_pixels = 256;

long pixels(const PixelRect& r) {
    return r.empty() ? 0 : static_cast<long>(r.x1 - r.x0) * (r.y1 - r.y0);
}

bool same_state(const DrawOp& a, const DrawOp& b, const FrameList& frame) {
    if (a.kind != b.kind || a.kind == DrawOp::Kind::clear) return false;
    const Command& ca = frame.commands[a.command];
    const Command& cb = frame.commands[b.command];
    if (a.kind == DrawOp::Kind::fill) return ca.clear_color == cb.clear_color;
    if (a.material != b.material || a.texture != b.texture || a.blend != b.blend ||
        !(ca.camera == cb.camera) || (a.uniforms == nullptr) != (b.uniforms == nullptr))
        return false;
    return !a.uniforms ||
           std::memcmp(a.uniforms, b.uniforms, a.material->applied.size() * sizeof(float)) == 0;
}

// The order to draw the ops in: each joins the last group of ops with its state
// when it shares no pixel with any op drawn after that group, since ops that
// share no pixel give the same pixels in either order. Boxes must hold every
// pixel an op may change.
void order_by_state(const FrameList& frame, DrawOrder* d) {
    // How far back an op looks for its group: keeps a long frame linear.
    constexpr size_t reach = 48;
    const std::vector<DrawOp>& ops = d->ops;
    std::vector<OpGroup>& groups = d->groups;
    std::vector<uint32_t>& next = d->next;
    groups.clear();
    next.assign(ops.size(), UINT32_MAX);
    for (uint32_t i = 0; i < ops.size(); ++i) {
        const DrawOp& op = ops[i];
        size_t joined = SIZE_MAX;
        const size_t stop = groups.size() > reach ? groups.size() - reach : 0;
        for (size_t g = groups.size(); g-- > stop;) {
            const OpGroup& group = groups[g];
            if (same_state(ops[group.head], op, frame)) {
                joined = g;
                break;
            }
            if (!overlap(group.bounds, op.box)) continue;
            bool touches = false;
            for (uint32_t k = group.head; k != UINT32_MAX && !touches; k = next[k])
                touches = overlap(ops[k].box, op.box);
            if (touches) break;
        }
        if (joined == SIZE_MAX) {
            groups.push_back(OpGroup{i, i, op.box});
        } else {
            OpGroup& group = groups[joined];
            next[group.tail] = i;
            group.tail = i;
            union_into(group.bounds, op.box);
        }
    }
    d->order.clear();
    for (const OpGroup& group : groups)
        for (uint32_t k = group.head; k != UINT32_MAX; k = next[k]) d->order.push_back(k);
}

// Adds the ops of the commands from `first` on. With a limit only pixels
// inside it are written, and the commands whose box (`boxes`, one per
// command) misses it are left out. With `items` (this frame's, and their
// first index per command) a shape quad's inside is drawn by the default
// material or left out, where that gives the same pixels.
void add_ops(const FrameList& frame, size_t first, const PixelRect* limit,
             const std::vector<PixelRect>* boxes, const std::vector<FrameItem>* items,
             const std::vector<uint32_t>* first_items, std::vector<DrawOp>* ops) {
    for (size_t i = first; i < frame.commands.size(); ++i) {
        const Command& command = frame.commands[i];
        DrawOp op;
        op.command = static_cast<uint32_t>(i);
        PixelRect area;
        if (limit) {
            if (boxes && !overlap((*boxes)[i], *limit)) continue;
            area = command_area(command, *limit);
            if (area.empty()) continue;
            op.scissor_on = true;
        } else if (command.kind == CommandKind::draw && command.scissor.enabled) {
            const Scissor& s = command.scissor;
            op.scissor_on = true;
            op.scissor = op.box = {s.x, s.y, s.x + s.w, s.y + s.h};
            op.reach = everywhere;
        }
        // Within a limit the scissor is the part of the command's area drawn.
        // Within a limit the scissor is part of the command's area; `reach`
        // bounds the pixels of the geometry drawn.
        const auto emit = [&](const PixelRect& scissor, const PixelRect& reach) {
            if (limit) {
                op.scissor = scissor;
                op.reach = reach;
                op.box = intersection(scissor, reach);
                if (op.box.empty()) return;
            }
            ops->push_back(op);
        };
        if (command.kind == CommandKind::clear) {
            op.kind = limit && gl_state.fill_program ? DrawOp::Kind::fill : DrawOp::Kind::clear;
            op.scissor_on = limit != nullptr;
            if (limit) {
                op.scissor = op.box = area;
                // The fill's quad covers the framebuffer; a clear ignores nothing.
                op.reach = op.kind == DrawOp::Kind::fill
                               ? PixelRect{0, 0, frame.target_width, frame.target_height}
                               : everywhere;
            }
            ops->push_back(op);
            continue;
        }
        // With a white texture the white variants, which do not sample it.
        const bool white = static_cast<size_t>(command.texture) < gl_state.white_textures.size() &&
                           gl_state.white_textures[command.texture];
        const auto use = [&](std::vector<GlMaterial>& materials, std::vector<GlMaterial>& whites,
                             int slot, bool with_uniforms) {
            const bool whitened = white && whites[slot].program;
            GlMaterial& material = whitened ? whites[slot] : materials[slot];
            op.material = &material;
            op.texture = whitened ? 0 : gl_state.textures[command.texture];
            op.uniforms = with_uniforms && !material.fed && !material.applied.empty()
                              ? frame.uniforms.data() + command.uniform_offset
                              : nullptr;
            op.blend = material.alpha_blend;
        };
        use(gl_state.materials, gl_state.white_materials, command.material, true);
        if (!limit || !items || !gl_state.materials[command.material].shape) {
            op.index_offset = command.index_offset;
            op.index_count = command.index_count;
            emit(area, boxes ? (*boxes)[i] : area);
            continue;
        }
        for (uint32_t k = (*first_items)[i]; k < items->size() && (*items)[k].command == i; ++k) {
            const FrameItem& item = (*items)[k];
            const PixelRect part = intersection(area, item.box);
            if (part.empty()) continue;
            op.index_offset = item.index_offset;
            op.index_count = item.index_count;
            use(gl_state.materials, gl_state.white_materials, command.material, true);
            ShapeSplit split;
            const bool whitened = white && gl_state.white_insides[command.material].program;
            const bool inside_program =
                (whitened ? gl_state.white_insides : gl_state.insides)[command.material].program != 0;
            if (!split_shape(frame, command, item, inside_program, &split)) {
                emit(area, item.box);
                continue;
            }
            // The band around the inside, then the inside, where that costs
            // less than the whole quad through the shape shader.
            PixelRect bands[3 * 3 + 1];
            const int band_count = cut_out(part, split.inner.data(), split.inner_count, bands);
            int inner_count = 0;
            long inner_pixels = 0;
            for (int n = 0; n < split.inner_count; ++n) {
                const long count = pixels(intersection(split.inner[n], part));
                inner_count += count > 0;
                inner_pixels += count;
            }
            const long whole_cost = draw_cost_in_pixels + pixels(part);
            const bool drawn = split.inside != Inside::nothing;
            const long split_cost = (band_count + (drawn ? inner_count : 0)) * draw_cost_in_pixels +
                                    pixels(part) - inner_pixels + (drawn ? inner_pixels / 4 : 0);
            if (inner_count == 0 || split_cost >= whole_cost) {
                emit(area, item.box);
                continue;
            }
            for (int n = 0; n < band_count; ++n) emit(bands[n], item.box);
            if (!drawn) continue;
            if (split.inside == Inside::default_material)
                use(gl_state.materials, gl_state.white_materials, 0, false);
            else
                use(gl_state.insides, gl_state.white_insides, command.material, true);
            if (split.opaque) op.blend = false;
            for (int n = 0; n < split.inner_count; ++n) {
                const PixelRect inner = intersection(split.inner[n], part);
                if (!inner.empty()) emit(inner, item.box);
            }
        }
    }
}

// Sets the pixels inside the scissor to `color`, as glClear would. A
// software driver clears inside a scissor by drawing a quad of its own,
// saving and restoring all state around it, which costs far more than this
// draw. Leaves the fill quad's buffer bound to attribute 0.
void draw_fill(Color8 color) {
    const std::array<float, 4> fill = {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f,
                                       color.a / 255.0f};
    if (fill != gl_state.fill_applied) {
        gl::glUniform4f(gl_state.fill_location, fill[0], fill[1], fill[2], fill[3]);
        gl_state.fill_applied = fill;
    }
    gl::glBindBuffer(GL_ARRAY_BUFFER, gl_state.fill_quad);
    gl::glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    gl::glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    gl::glBindBuffer(GL_ARRAY_BUFFER, gl_state.frame_vertex_buffer);
}

// Submits `ops` in `order`, with the frame's geometry uploaded, setting only
// the state that differs from the op before. Returns the draw calls made.
int run_ops(const FrameList& frame, const std::vector<DrawOp>& ops,
            const std::vector<uint32_t>& order) {
    gl::glViewport(0, 0, frame.target_width, frame.target_height);
    gl::glDisable(GL_DEPTH_TEST);
    gl::glDisable(GL_CULL_FACE);
    gl::glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::glActiveTexture(GL_TEXTURE0);

    int draw_calls = 0;
    GLuint program = 0;
    bool program_known = false;
    GLuint texture = 0;
    bool texture_known = false;
    int blend = -1, scissor_on = -1;
    PixelRect scissor;
    int64_t vertex_base = -1;  // the first vertex the attribute pointers name
    const auto use_program = [&](GLuint name) {
        if (program_known && program == name) return;
        gl::glUseProgram(name);
        program = name;
        program_known = true;
    };
    const auto set_blend = [&](bool on) {
        if (blend == static_cast<int>(on)) return;
        if (on)
            gl::glEnable(GL_BLEND);
        else
            gl::glDisable(GL_BLEND);
        blend = on;
    };
    for (const uint32_t index : order) {
        const DrawOp& op = ops[index];
        const Command& command = frame.commands[op.command];
        const bool whole = op.box == op.reach;
        const bool fits = scissor_on == 0 ? whole
                                          : scissor_on == 1 && intersection(scissor, op.reach) == op.box;
        if (op.scissor_on && !fits && !whole) {
            if (scissor_on != 1) gl::glEnable(GL_SCISSOR_TEST);
            scissor_on = 1;
            const PixelRect& r = op.scissor;
            gl::glScissor(r.x0, frame.target_height - r.y1, r.x1 - r.x0, r.y1 - r.y0);
            scissor = r;
        } else if ((!op.scissor_on || !fits) && scissor_on != 0) {
            gl::glDisable(GL_SCISSOR_TEST);
            scissor_on = 0;
        }
        if (op.kind == DrawOp::Kind::clear) {
            const Color8 c = command.clear_color;
            gl::glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
            gl::glClear(GL_COLOR_BUFFER_BIT);
            continue;
        }
        if (op.kind == DrawOp::Kind::fill) {
            use_program(gl_state.fill_program);
            set_blend(false);
            draw_fill(command.clear_color);
            vertex_base = -1;
            ++draw_calls;
            continue;
        }
        GlMaterial& material = *op.material;
        use_program(material.program);
        apply_projection(material, command.camera);
        if (op.uniforms) apply_uniforms(material, op.uniforms);
        set_blend(op.blend);
        if (op.texture && (!texture_known || texture != op.texture)) {
            gl::glBindTexture(GL_TEXTURE_2D, op.texture);
            texture = op.texture;
            texture_known = true;
        }
        const uint32_t base = gl_state.indices_raised ? 0 : command.vertex_offset;
        if (vertex_base != base) {
            set_vertex_pointers(base);
            vertex_base = base;
        }
        gl::glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(op.index_count), GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(op.index_offset * sizeof(uint16_t)));
        ++draw_calls;
    }
    gl::glDisable(GL_SCISSOR_TEST);
    return draw_calls;
}

// Draws the commands from `first` on, in full, in their order.
int draw_commands(const FrameList& frame, size_t first) {
    DrawOrder& d = gl_state.draw_order;
    d.ops.clear();
    add_ops(frame, first, nullptr, nullptr, nullptr, nullptr, &d.ops);
    d.order.resize(d.ops.size());
    for (uint32_t i = 0; i < d.ops.size(); ++i) d.order[i] = i;
    return run_ops(frame, d.ops, d.order);
}

void read_back_buffer(std::vector<uint8_t>& rgba, int width, int height) {
    rgba.resize(static_cast<size_t>(width) * height * 4);
    gl::glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

// Draws the frame just finished once more in full over itself and compares:
// the damage check. The back buffer then holds the full drawing either way.
void check_frame(const FrameList& frame) {
    KeptFrames& kept = gl_state.kept;
    const int width = frame.target_width, height = frame.target_height;
    read_back_buffer(kept.pixels, width, height);
    draw_commands(frame, 0);
    read_back_buffer(kept.reference, width, height);
    ++kept.check_counts.frames;
    const auto mismatch =
        std::mismatch(kept.pixels.begin(), kept.pixels.end(), kept.reference.begin());
    if (mismatch.first == kept.pixels.end()) return;
    const size_t pixel = static_cast<size_t>(mismatch.first - kept.pixels.begin()) / 4;
    const size_t row = static_cast<size_t>(width);
    if (kept.check_counts.differing++ == 0)
        std::fprintf(stderr, "damage check: frame %llu differs from a full redraw at %zu,%zu\n",
                     static_cast<unsigned long long>(kept.check_counts.frames), pixel % row,
                     static_cast<size_t>(height) - 1 - pixel / row);
}

int submit_kept(const FrameList& frame, const Submission& submission) {
    KeptFrames& kept = gl_state.kept;
    const bool limited = submission.frame_end && frame.submitted == 0 && kept.back_buffer_kept &&
                         !kept.drew_whole && frame.target_width == kept.shown.target_width &&
                         frame.target_height == kept.shown.target_height;
    soft::Damage& damage = kept.damage;
    int draw_calls = 0;
    if (limited) {
        frame_items(frame, &kept.items);
        changed_region(kept.shown, kept.shown_items, frame, kept.items, &damage.rects);
        if (!damage.rects.empty() || kept.check) upload_geometry(frame);
        kept.command_boxes.assign(frame.commands.size(), PixelRect{});
        kept.first_items.assign(frame.commands.size(), 0);
        for (size_t k = kept.items.size(); k-- > 0;) {
            const FrameItem& item = kept.items[k];
            union_into(kept.command_boxes[item.command], item.box);
            kept.first_items[item.command] = static_cast<uint32_t>(k);
        }
        // The rectangles' draws in one list: draws of the same state in
        // different rectangles can then follow each other.
        DrawOrder& d = gl_state.draw_order;
        d.ops.clear();
        for (const PixelRect& rect : damage.rects)
            add_ops(frame, 0, &rect, &kept.command_boxes, &kept.items, &kept.first_items, &d.ops);
        if (!d.ops.empty()) {
            order_by_state(frame, &d);
            draw_calls = run_ops(frame, d.ops, d.order);
        }
    } else if (frame.submitted < frame.commands.size() || kept.check) {
        upload_geometry(frame);
        draw_calls = draw_commands(frame, frame.submitted);
        kept.drew_whole = true;
    }
    if (!submission.frame_end) return draw_calls;
    damage.whole = !limited || submission.present_all;
    if (damage.whole) damage.rects.assign(1, PixelRect{0, 0, frame.target_width, frame.target_height});
    if (!limited) frame_items(frame, &kept.items);
    kept.shown = frame;
    kept.shown_items.swap(kept.items);
    kept.back_buffer_kept = true;
    kept.drew_whole = false;
    if (kept.check) {
        kept.check_counts.limited += limited;
        check_frame(frame);
    }
    return draw_calls;
}

int gl_submit(const FrameList& frame, const Submission& submission) {
    if (gl_state.kept.on) return submit_kept(frame, submission);
    if (frame.submitted >= frame.commands.size()) return 0;
    upload_geometry(frame);
    return draw_commands(frame, frame.submitted);
}

bool gl_read_framebuffer(std::vector<uint8_t>* rgba, int width, int height) {
    for (int i = 0; i < 16 && gl::glGetError() != GL_NO_ERROR; ++i) {
    }
    read_back_buffer(*rgba, width, height);
    return gl::glGetError() == GL_NO_ERROR;
}

}  // namespace

// The shape shader with its coverage fixed at 1 (and nothing else changed,
// so that the compiler computes the color with the same operations): where
// split_shape finds the coverage exactly 1 it writes the same pixels as the
// shape shader, for any texture, inset or checkerboard. Empty when the
// coverage lines are not found.
std::string shape_inside_source(const char* shape_source) {
    std::string text = shape_source;
    const std::string_view coverage = "    float a = clamp(0.5 - d / u_blur, 0.0, 1.0);\n";
    const std::string_view stroke = "    if (u_stroke > 0.0) a *= clamp(0.5 + d + u_stroke, 0.0, 1.0);\n";
    const size_t at = text.find(coverage);
    if (at == std::string::npos) return {};
    text.replace(at, coverage.size(), "    float a = 1.0;\n");
    const size_t stroke_at = text.find(stroke);
    if (stroke_at == std::string::npos) return {};
    text.erase(stroke_at, stroke.size());
    return text;
}

// The source with its float and vec2 uniforms read from the varyings fed0 and
// fed1 (fed_vertex_source passes them on from the vertex attributes params0
// and params1), placed as fed_slots says. A value the same at every vertex
// of a triangle is the same at every pixel, so the pixels do not change.
// Empty when the values do not fit or a declaration is not found once.
std::string uniforms_from_vertices(const char* source, const std::vector<UniformDesc>& uniforms) {
    std::vector<uint8_t> slots;
    if (uniforms.empty() || !fed_slots(uniforms, &slots)) return {};
    std::string text = source;
    size_t value = 0;
    for (const UniformDesc& uniform : uniforms) {
        const bool pair = uniform.components == 2;
        const std::string declaration =
            std::string("\nuniform ") + (pair ? "vec2 " : "float ") + uniform.name + ";";
        const size_t at = text.find(declaration);
        if (at == std::string::npos || text.find(declaration, at + 1) != std::string::npos)
            return {};
        const uint8_t slot = slots[value];
        value += pair ? 2 : 1;
        std::string define = "\n";
        if (&uniform == &uniforms.front()) define += "varying highp vec4 fed0;\nvarying highp vec4 fed1;\n";
        define += "#define " + uniform.name + " fed" + static_cast<char>('0' + slot / 4) + "." +
                  std::string("xyzw").substr(slot % 4, pair ? 2 : 1);
        text.replace(at, declaration.size(), define);
    }
    return text;
}

// The source with every texture lookup replaced by opaque white. Where every
// texel is opaque white a lookup gives exactly 1.0 in every channel, so the
// colors are the same without sampling. Empty when the source samples
// nothing or a lookup's parentheses do not close.
std::string white_source(const char* source) {
    std::string text = source;
    const std::string_view lookup = "texture2D(Texture, ";
    size_t at = text.find(lookup);
    if (at == std::string::npos) return {};
    for (; at != std::string::npos; at = text.find(lookup, at)) {
        int depth = 0;
        size_t end = at + lookup.find('(');  // its opening parenthesis
        for (; end < text.size(); ++end) {
            if (text[end] == '(') ++depth;
            if (text[end] == ')' && --depth == 0) break;
        }
        if (end >= text.size()) return {};
        text.replace(at, end + 1 - at, "vec4(1.0)");
    }
    return text;
}

const RenderBackend& gl_backend() {
    static const RenderBackend backend{gl_init,           gl_shutdown,       gl_create_material,
                                       gl_create_texture, gl_update_texture, gl_update_rows,
                                       gl_take_texture,   gl_destroy_texture, gl_submit,
                                       gl_read_framebuffer};
    return backend;
}

bool gl_software_driver() { return gl_state.kept.software_driver; }

void gl_keep_back_buffer(bool on) {
    KeptFrames& kept = gl_state.kept;
    kept.on = on && kept.software_driver;
    kept.back_buffer_kept = false;
    kept.drew_whole = false;
    kept.damage = soft::Damage{};
}

void gl_back_buffer_lost() { gl_state.kept.back_buffer_kept = false; }

const soft::Damage& gl_last_damage() { return gl_state.kept.damage; }

void gl_set_damage_check(bool on) { gl_state.kept.check = on; }

soft::DamageCheck gl_damage_check() { return gl_state.kept.check_counts; }

}  // namespace shell
