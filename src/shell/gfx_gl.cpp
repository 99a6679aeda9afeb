#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "shell/frame_list.h"
#include "shell/gfx.h"
#include "shell/gfx_soft.h"
#include "shell/gl_api.h"

namespace shell {
namespace {

const char* const default_vertex_source =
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

const char* const default_fragment_source =
    "#version 100\n"
    "precision mediump float;\n"
    "varying mediump vec2 uv;\n"
    "varying lowp vec4 color;\n"
    "uniform sampler2D Texture;\n"
    "void main() {\n"
    "    gl_FragColor = texture2D(Texture, uv) * color;\n"
    "}";

struct UniformSlot {
    std::string name;
    int components = 1;
    GLint location = -1;
    int offset = 0;  // into MaterialSlot::values
};

struct MaterialSlot {
    bool alive = false;
    GLuint program = 0;
    FragmentProgram fragment_program = nullptr;  // software backend; null for the default
    GLint model_location = -1;
    GLint projection_location = -1;
    GLint texture_location = -1;
    bool alpha_blend = true;
    std::vector<UniformSlot> uniforms;
    std::vector<float> values;   // as set by set_uniform, recorded with each draw
    std::vector<float> applied;  // as last sent to GL
    bool applied_valid = false;
    Camera applied_camera;
    bool camera_valid = false;
};

struct TextureSlot {
    GLuint name = 0;
    std::vector<uint8_t> pixels;  // software backend: the content, rows top to bottom
    int width = 0, height = 0;
    uint64_t version = 0;
    uint64_t content = 0;  // see DrawState::texture_content
    bool alive = false;
};

struct GfxState {
    bool ready = false;
    GfxBackend backend = GfxBackend::gl;
    bool es = false;
    bool highp = false;
    // Desktop drivers without ARB_ES2_compatibility reject "#version 100".
    bool translate_to_glsl120 = false;
    std::string description;
    GLuint vertex_buffer = 0, index_buffer = 0;
    std::vector<MaterialSlot> materials;  // slot 0: the default material
    std::vector<TextureSlot> textures;    // slot 0: the white texture
    std::vector<int> free_texture_slots;
    int current_material = 0;
    Scissor scissor;
    Camera camera;
    int framebuffer_w = 0, framebuffer_h = 0;
    // Software backend: the framebuffer, rows top to bottom.
    std::vector<uint8_t> soft_pixels;
    int soft_w = 0, soft_h = 0;
    uint64_t next_texture_content = 1;
    // This frame, recorded over the last one: what the screen shows, unless
    // screen_stale says it may not.
    FrameList frame;
    bool screen_stale = true;
    // Part of this frame is in the back buffer already (a flush before its
    // end), so the frame has to be finished and presented.
    bool frame_in_back_buffer = false;
    GfxStats pending;
    GfxStats last;
};

GfxState g;

int material_slot(Material material) {
    if (material.id < 1 || material.id >= static_cast<int>(g.materials.size())) return 0;
    return g.materials[material.id].alive ? material.id : 0;
}

int texture_slot(Texture texture) {
    if (texture.id < 1 || texture.id >= static_cast<int>(g.textures.size())) return 0;
    return g.textures[texture.id].alive ? texture.id : 0;
}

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
    if (g.highp) replace_word(&text, "mediump", "highp");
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
bool build_program(const char* vertex_source, const char* fragment_source, GLuint* out,
                   std::string* error) {
    const std::string vs = raise_precision(vertex_source);
    const std::string fs = raise_precision(fragment_source);
    std::string es_error;
    if (!g.translate_to_glsl120 && link_program(vs, fs, out, &es_error)) return true;
    if (g.es) {
        *error = es_error;
        return false;
    }
    std::string translated_error;
    if (link_program(to_glsl120(vs), to_glsl120(fs), out, &translated_error)) {
        g.translate_to_glsl120 = true;
        return true;
    }
    *error = es_error.empty() ? translated_error : es_error + " / as GLSL 1.20: " + translated_error;
    return false;
}

// `is_default`: the layer's own material, which the software backend runs
// without a fragment program.
bool add_material(const char* vertex_source, const char* fragment_source,
                  FragmentProgram fragment_program, bool is_default,
                  const std::vector<UniformDesc>& uniforms, const PipelineDesc& pipeline,
                  int* slot, std::string* error) {
    MaterialSlot material;
    material.alive = true;
    material.alpha_blend = pipeline.alpha_blend;
    const bool software = g.backend == GfxBackend::software;
    if (software) {
        if (!fragment_program && !is_default) {
            *error = "fragment shader: the software renderer needs the material's C++ fragment "
                     "program";
            return false;
        }
        material.fragment_program = fragment_program;
    } else {
        if (!build_program(vertex_source, fragment_source, &material.program, error)) return false;
        material.model_location = gl::glGetUniformLocation(material.program, "Model");
        material.projection_location = gl::glGetUniformLocation(material.program, "Projection");
        material.texture_location = gl::glGetUniformLocation(material.program, "Texture");
    }
    int offset = 0;
    for (const UniformDesc& desc : uniforms) {
        UniformSlot uniform;
        uniform.name = desc.name;
        uniform.components = desc.components == 2 ? 2 : 1;
        if (!software)
            uniform.location = gl::glGetUniformLocation(material.program, desc.name.c_str());
        uniform.offset = offset;
        offset += uniform.components;
        material.uniforms.push_back(uniform);
    }
    material.values.assign(static_cast<size_t>(offset), 0.0f);
    material.applied = material.values;

    if (software) {
        *slot = static_cast<int>(g.materials.size());
        g.materials.push_back(std::move(material));
        return true;
    }
    gl::glUseProgram(material.program);
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    if (material.model_location >= 0)
        gl::glUniformMatrix4fv(material.model_location, 1, GL_FALSE, identity);
    if (material.texture_location >= 0) gl::glUniform1i(material.texture_location, 0);
    gl::glUseProgram(0);

    *slot = static_cast<int>(g.materials.size());
    g.materials.push_back(std::move(material));
    return true;
}

void record_draw(const Vertex* vertices, uint32_t vertex_count, const uint16_t* indices,
                 uint32_t index_count, int texture) {
    if (!g.ready) return;
    const MaterialSlot& material = g.materials[g.current_material];
    DrawState state;
    state.material = g.current_material;
    state.texture = texture;
    state.texture_content = g.textures[texture].content;
    state.scissor = g.scissor;
    state.camera = g.camera;
    state.uniforms = material.values.data();
    state.uniform_count = static_cast<uint32_t>(material.values.size());
    if (g.frame.record_draw(state, vertices, vertex_count, indices, index_count))
        ++g.pending.commands;
}

// A rectangle's corners clockwise from the top-left, with texture
// coordinates (u0, v0) to (u1, v1).
void quad_vertices(Vertex* out, float x, float y, float w, float h, float u0, float v0, float u1,
                   float v1, Color8 color) {
    out[0] = {x, y, 0, u0, v0, color};
    out[1] = {x + w, y, 0, u1, v0, color};
    out[2] = {x + w, y + h, 0, u1, v1, color};
    out[3] = {x, y + h, 0, u0, v1, color};
}

constexpr uint16_t quad_indices[6] = {0, 1, 2, 0, 2, 3};

void record_quad(int texture, float x, float y, float w, float h, float u0, float v0, float u1,
                 float v1, Color8 color) {
    Vertex quad[4];
    quad_vertices(quad, x, y, w, h, u0, v0, u1, v1, color);
    record_draw(quad, 4, quad_indices, 6, texture);
}

TextureSlot make_texture_slot(int width, int height, const uint8_t* rgba) {
    std::vector<uint8_t> zeros;
    if (!rgba) {
        zeros.assign(static_cast<size_t>(width) * height * 4, 0);
        rgba = zeros.data();
    }
    TextureSlot slot;
    slot.width = width;
    slot.height = height;
    slot.content = g.next_texture_content++;
    slot.alive = true;
    if (g.backend == GfxBackend::software) {
        slot.pixels.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
        return slot;
    }
    gl::glGenTextures(1, &slot.name);
    gl::glBindTexture(GL_TEXTURE_2D, slot.name);
    gl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return slot;
}

void apply_projection(MaterialSlot& material, const Camera& camera) {
    if (material.camera_valid && material.applied_camera == camera) return;
    const float matrix[16] = {camera.scale_x,  0, 0, 0, 0, camera.scale_y, 0, 0, 0, 0, 1, 0,
                              camera.offset_x, camera.offset_y, 0, 1};
    if (material.projection_location >= 0)
        gl::glUniformMatrix4fv(material.projection_location, 1, GL_FALSE, matrix);
    material.applied_camera = camera;
    material.camera_valid = true;
}

void apply_uniforms(MaterialSlot& material, const float* values) {
    for (const UniformSlot& uniform : material.uniforms) {
        const float* value = values + uniform.offset;
        float* applied = material.applied.data() + uniform.offset;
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

void apply_scissor(const Scissor& scissor) {
    if (!scissor.enabled) {
        gl::glDisable(GL_SCISSOR_TEST);
        return;
    }
    gl::glEnable(GL_SCISSOR_TEST);
    gl::glScissor(scissor.x, g.framebuffer_h - scissor.y - scissor.h, scissor.w, scissor.h);
}

void set_vertex_pointers(uint32_t first_vertex) {
    const size_t base = first_vertex * sizeof(Vertex);
    const auto at = [base](size_t field) { return reinterpret_cast<const void*>(base + field); };
    gl::glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, x)));
    gl::glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), at(offsetof(Vertex, u)));
    gl::glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(Vertex),
                              at(offsetof(Vertex, color)));
}

// The framebuffer follows the size the shell sets; new pixels start black.
void prepare_soft_target() {
    if (g.soft_w == g.framebuffer_w && g.soft_h == g.framebuffer_h) return;
    g.soft_w = g.framebuffer_w;
    g.soft_h = g.framebuffer_h;
    g.soft_pixels.assign(static_cast<size_t>(g.soft_w) * g.soft_h * 4, 0);
    soft::clear({g.soft_pixels.data(), g.soft_w, g.soft_h}, {0, 0, 0, 255});
}

void flush_software() {
    prepare_soft_target();
    FrameList& frame = g.frame;
    const soft::Target target{g.soft_pixels.data(), g.soft_w, g.soft_h};
    for (size_t i = frame.submitted; i < frame.commands.size(); ++i) {
        const Command& command = frame.commands[i];
        if (command.kind == CommandKind::clear) {
            soft::clear(target, command.clear_color);
            continue;
        }
        const MaterialSlot& material = g.materials[command.material];
        const TextureSlot& texture = g.textures[command.texture];
        soft::Draw draw;
        draw.vertices = frame.vertices.data() + command.vertex_offset;
        draw.vertex_count = command.vertex_count;
        draw.indices = frame.indices.data() + command.index_offset;
        draw.index_count = command.index_count;
        draw.camera = command.camera;
        draw.scissor = command.scissor;
        draw.program = material.fragment_program;
        draw.uniforms = frame.uniforms.data() + command.uniform_offset;
        draw.texture = {texture.pixels.data(), texture.width, texture.height};
        draw.white_texture = command.texture == 0;
        draw.alpha_blend = material.alpha_blend;
        soft::draw(target, draw);
        ++g.pending.draw_calls;
    }
    frame.submitted = static_cast<uint32_t>(frame.commands.size());
}

bool init_software(std::string* error) {
    g.description = "software";
    g.highp = true;
    g.ready = true;
    const uint8_t white[4] = {255, 255, 255, 255};
    g.textures.push_back(make_texture_slot(1, 1, white));
    int default_slot = 0;
    std::string material_error;
    if (!add_material(default_vertex_source, default_fragment_source, nullptr, true, {},
                      PipelineDesc{}, &default_slot, &material_error)) {
        if (error) *error = "default material: " + material_error;
        gfx_shutdown();
        return false;
    }
    g.current_material = 0;
    return true;
}

}  // namespace

bool gfx_init(GfxBackend backend, std::string* error) {
    gfx_shutdown();
    g.backend = backend;
    if (backend == GfxBackend::software) return init_software(error);
    std::string missing;
    if (!gl::load_functions(&missing)) {
        if (error) *error = missing;
        return false;
    }
    const char* version = reinterpret_cast<const char*>(gl::glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(gl::glGetString(GL_RENDERER));
    if (!version) {
        if (error) *error = "the GL context reports no version";
        return false;
    }
    std::string_view version_text = version;
    g.es = version_text.starts_with("OpenGL ES");
    int major = 0, minor = 0;
    {
        size_t digit = version_text.find_first_of("0123456789");
        if (digit != std::string_view::npos) std::sscanf(version + digit, "%d.%d", &major, &minor);
    }
    if (major < 2) {
        if (error) *error = std::string("OpenGL 2.0 or later is needed, the context offers ") + version;
        return false;
    }
    g.description = (g.es ? "GLES " : "GL ") + std::to_string(major) + "." + std::to_string(minor);
    if (renderer) g.description += std::string(" (") + renderer + ")";

    g.highp = true;  // desktop GL computes fragment floats in full precision
    if (g.es) {
        GLint range[2] = {0, 0};
        GLint precision = 0;
        if (gl::glGetShaderPrecisionFormat)
            gl::glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
        g.highp = precision > 0;
    }

    gl::glGenBuffers(1, &g.vertex_buffer);
    gl::glGenBuffers(1, &g.index_buffer);

    g.ready = true;
    const uint8_t white[4] = {255, 255, 255, 255};
    g.textures.push_back(make_texture_slot(1, 1, white));

    int default_slot = 0;
    std::string shader_error;
    if (!add_material(default_vertex_source, default_fragment_source, nullptr, true, {},
                      PipelineDesc{}, &default_slot, &shader_error)) {
        if (error) *error = "default material: " + shader_error;
        gfx_shutdown();
        return false;
    }
    g.current_material = 0;
    return true;
}

void gfx_shutdown() {
    if (g.ready && g.backend == GfxBackend::gl) {
        for (const MaterialSlot& material : g.materials)
            if (material.program) gl::glDeleteProgram(material.program);
        for (const TextureSlot& texture : g.textures)
            if (texture.alive) gl::glDeleteTextures(1, &texture.name);
        if (g.vertex_buffer) gl::glDeleteBuffers(1, &g.vertex_buffer);
        if (g.index_buffer) gl::glDeleteBuffers(1, &g.index_buffer);
    }
    g = GfxState{};
}

void clear_background(Color8 color) {
    if (!g.ready) return;
    ++g.pending.commands;
    g.frame.record_clear(color, g.camera);
}

void set_camera(float ui_scale, float window_w_logical, float window_h_logical) {
    if (!(ui_scale > 0) || !(window_w_logical > 0) || !(window_h_logical > 0)) return;
    const float zoom_x = 2.0f * ui_scale / window_w_logical;
    const float zoom_y = 2.0f * ui_scale / window_h_logical;
    const float target_x = window_w_logical * 0.5f / ui_scale;
    const float target_y = window_h_logical * 0.5f / ui_scale;
    // y grows downwards in design units, upwards in clip space
    g.camera = {zoom_x, -zoom_y, -target_x * zoom_x, target_y * zoom_y};
}

Texture create_texture(int width, int height, const uint8_t* rgba) {
    if (!g.ready || width <= 0 || height <= 0) return {};
    TextureSlot slot = make_texture_slot(width, height, rgba);
    int id;
    if (!g.free_texture_slots.empty()) {
        id = g.free_texture_slots.back();
        g.free_texture_slots.pop_back();
        g.textures[id] = slot;
    } else {
        id = static_cast<int>(g.textures.size());
        g.textures.push_back(slot);
    }
    return {id, width, height};
}

void update_texture(Texture texture, const uint8_t* rgba) {
    const int slot = texture_slot(texture);
    if (!g.ready || slot == 0 || !rgba) return;
    // Draws recorded earlier this frame must keep showing the old content.
    if (g.frame.pending_use_of(slot)) flush();
    TextureSlot& target = g.textures[slot];
    if (g.backend == GfxBackend::software) {
        std::memcpy(target.pixels.data(), rgba, target.pixels.size());
    } else {
        gl::glBindTexture(GL_TEXTURE_2D, target.name);
        gl::glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl::glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, target.width, target.height, GL_RGBA,
                            GL_UNSIGNED_BYTE, rgba);
    }
    ++target.version;
    target.content = g.next_texture_content++;
}

void replace_texture(Texture texture, std::vector<uint8_t>& rgba) {
    const int slot = texture_slot(texture);
    if (!g.ready || slot == 0) return;
    TextureSlot& target = g.textures[slot];
    const size_t bytes = static_cast<size_t>(target.width) * static_cast<size_t>(target.height) * 4;
    if (rgba.size() < bytes) return;
    if (g.backend != GfxBackend::software || rgba.size() != target.pixels.size()) {
        update_texture(texture, rgba.data());
        return;
    }
    if (g.frame.pending_use_of(slot)) flush();
    target.pixels.swap(rgba);
    ++target.version;
    target.content = g.next_texture_content++;
}

void destroy_texture(Texture texture) {
    const int slot = texture_slot(texture);
    if (!g.ready || slot == 0) return;
    if (g.frame.pending_use_of(slot)) flush();
    if (g.backend == GfxBackend::gl) gl::glDeleteTextures(1, &g.textures[slot].name);
    g.textures[slot] = TextureSlot{};
    g.free_texture_slots.push_back(slot);
}

uint64_t texture_version(Texture texture) {
    const int slot = texture_slot(texture);
    return slot == 0 ? 0 : g.textures[slot].version;
}

bool create_material(const char* vertex_source, const char* fragment_source,
                     FragmentProgram fragment_program, const std::vector<UniformDesc>& uniforms,
                     const PipelineDesc& pipeline, Material* out, std::string* error) {
    std::string message;
    int slot = 0;
    if (!g.ready) {
        message = "the drawing layer is not initialised";
    } else if (!vertex_source || !fragment_source) {
        message = "missing shader source";
    } else if (add_material(vertex_source, fragment_source, fragment_program, false, uniforms,
                            pipeline, &slot, &message)) {
        if (out) out->id = slot;
        return true;
    }
    if (error) *error = message;
    return false;
}

void set_uniform(Material material, const char* name, float value) {
    const int slot = material_slot(material);
    if (slot == 0 || !name) return;
    MaterialSlot& target = g.materials[slot];
    for (const UniformSlot& uniform : target.uniforms) {
        if (uniform.components == 1 && uniform.name == name) {
            target.values[uniform.offset] = value;
            return;
        }
    }
}

void set_uniform2(Material material, const char* name, float x, float y) {
    const int slot = material_slot(material);
    if (slot == 0 || !name) return;
    MaterialSlot& target = g.materials[slot];
    for (const UniformSlot& uniform : target.uniforms) {
        if (uniform.components == 2 && uniform.name == name) {
            target.values[uniform.offset] = x;
            target.values[uniform.offset + 1] = y;
            return;
        }
    }
}

void set_uniforms(Material material, const float* values, size_t count) {
    const int slot = material_slot(material);
    if (slot == 0 || !values) return;
    std::vector<float>& target = g.materials[slot].values;
    std::copy(values, values + std::min(count, target.size()), target.begin());
}

void use_material(Material material) { g.current_material = material_slot(material); }

void use_default_material() { g.current_material = 0; }

void draw_rect(float x, float y, float w, float h, Color8 color) {
    record_quad(0, x, y, w, h, 0, 0, 1, 1, color);
}

void draw_texture_rect(Texture texture, float x, float y, float w, float h, Color8 tint) {
    record_quad(texture_slot(texture), x, y, w, h, 0, 0, 1, 1, tint);
}

void draw_texture_region(Texture texture, float x, float y, float w, float h, float src_x,
                         float src_y, float src_w, float src_h, Color8 tint) {
    const TextureRegion region{x, y, w, h, src_x, src_y, src_w, src_h};
    draw_texture_regions(texture, &region, 1, tint);
}

void draw_texture_regions(Texture texture, const TextureRegion* regions, size_t count, Color8 tint) {
    if (!g.ready || !regions) return;
    const int slot = texture_slot(texture);
    const TextureSlot& source = g.textures[slot];
    if (source.width <= 0 || source.height <= 0) return;
    const float inv_w = 1.0f / static_cast<float>(source.width);
    const float inv_h = 1.0f / static_cast<float>(source.height);
    constexpr size_t chunk = 64;
    Vertex vertices[chunk * 4];
    uint16_t indices[chunk * 6];
    for (size_t done = 0; done < count;) {
        const size_t n = std::min(chunk, count - done);
        for (size_t i = 0; i < n; ++i) {
            const TextureRegion& r = regions[done + i];
            quad_vertices(vertices + 4 * i, r.x, r.y, r.w, r.h, r.src_x * inv_w, r.src_y * inv_h,
                          (r.src_x + r.src_w) * inv_w, (r.src_y + r.src_h) * inv_h, tint);
            for (size_t k = 0; k < 6; ++k)
                indices[6 * i + k] = static_cast<uint16_t>(4 * i + quad_indices[k]);
        }
        record_draw(vertices, static_cast<uint32_t>(4 * n), indices, static_cast<uint32_t>(6 * n), slot);
        done += n;
    }
}

void draw_triangles(const Vertex* vertices, int vertex_count, const uint16_t* indices,
                    int index_count) {
    if (!vertices || !indices || vertex_count <= 0 || index_count <= 0) return;
    record_draw(vertices, static_cast<uint32_t>(vertex_count), indices,
                static_cast<uint32_t>(index_count), 0);
}

void set_scissor(int x, int y, int w, int h) { g.scissor = {true, x, y, std::max(w, 0), std::max(h, 0)}; }

void clear_scissor() { g.scissor = Scissor{}; }

void flush() {
    // With nothing recorded the list still holds the last frame, which the
    // next one is compared with.
    if (!g.ready || !g.frame.has_unsubmitted()) return;
    g.frame.settle();
    g.frame_in_back_buffer = true;
    if (g.backend == GfxBackend::software) {
        flush_software();
        return;
    }
    FrameList& frame = g.frame;
    gl::glBindBuffer(GL_ARRAY_BUFFER, g.vertex_buffer);
    gl::glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.vertices.size() * sizeof(Vertex)),
                     frame.vertices.data(), GL_STREAM_DRAW);
    gl::glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.index_buffer);
    gl::glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(frame.indices.size() * sizeof(uint16_t)),
                     frame.indices.data(), GL_STREAM_DRAW);
    for (GLuint attribute = 0; attribute < 3; ++attribute)
        gl::glEnableVertexAttribArray(attribute);
    gl::glViewport(0, 0, g.framebuffer_w, g.framebuffer_h);
    gl::glDisable(GL_DEPTH_TEST);
    gl::glDisable(GL_CULL_FACE);
    gl::glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl::glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl::glActiveTexture(GL_TEXTURE0);

    int bound_material = -1;
    int bound_texture = -1;
    int blend = -1;
    bool scissor_known = false;
    Scissor applied_scissor;
    for (size_t i = frame.submitted; i < frame.commands.size(); ++i) {
        const Command& command = frame.commands[i];
        if (command.kind == CommandKind::clear) {
            gl::glDisable(GL_SCISSOR_TEST);
            scissor_known = false;
            const Color8 c = command.clear_color;
            gl::glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f);
            gl::glClear(GL_COLOR_BUFFER_BIT);
            continue;
        }
        MaterialSlot& material = g.materials[command.material];
        if (command.material != bound_material) {
            gl::glUseProgram(material.program);
            bound_material = command.material;
        }
        apply_projection(material, command.camera);
        apply_uniforms(material, frame.uniforms.data() + command.uniform_offset);
        if (blend != static_cast<int>(material.alpha_blend)) {
            if (material.alpha_blend)
                gl::glEnable(GL_BLEND);
            else
                gl::glDisable(GL_BLEND);
            blend = material.alpha_blend;
        }
        if (command.texture != bound_texture) {
            gl::glBindTexture(GL_TEXTURE_2D, g.textures[command.texture].name);
            bound_texture = command.texture;
        }
        if (!scissor_known || !(applied_scissor == command.scissor)) {
            apply_scissor(command.scissor);
            applied_scissor = command.scissor;
            scissor_known = true;
        }
        set_vertex_pointers(command.vertex_offset);
        gl::glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(command.index_count),
                           GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(command.index_offset * sizeof(uint16_t)));
        ++g.pending.draw_calls;
    }
    gl::glDisable(GL_SCISSOR_TEST);
    frame.submitted = static_cast<uint32_t>(frame.commands.size());
}

bool finish_frame() {
    if (!g.ready) return false;
    g.frame.target_width = g.framebuffer_w;
    g.frame.target_height = g.framebuffer_h;
    const bool same_list = g.frame.finish_unchanged();
    const bool unchanged = !g.screen_stale && !g.frame_in_back_buffer && same_list;
    if (!unchanged) {
        flush();
        ++g.last.frames_submitted;
    } else {
        ++g.last.frames_unchanged;
    }
    g.frame.clear();
    g.screen_stale = false;
    g.frame_in_back_buffer = false;
    g.last.draw_calls = g.pending.draw_calls;
    g.last.commands = g.pending.commands;
    g.pending.draw_calls = 0;
    g.pending.commands = 0;
    return !unchanged;
}

void mark_screen_stale() { g.screen_stale = true; }

bool read_framebuffer(std::vector<uint8_t>* rgba, int* width, int* height) {
    if (!g.ready || !rgba || g.framebuffer_w <= 0 || g.framebuffer_h <= 0) return false;
    flush();
    if (g.backend == GfxBackend::software) {
        // A frame that drew nothing since the framebuffer was resized still
        // reads at the framebuffer's size.
        prepare_soft_target();
        const size_t row = static_cast<size_t>(g.soft_w) * 4;
        rgba->resize(row * g.soft_h);
        for (int y = 0; y < g.soft_h; ++y)
            std::memcpy(rgba->data() + row * (g.soft_h - 1 - y), g.soft_pixels.data() + row * y,
                        row);
        if (width) *width = g.soft_w;
        if (height) *height = g.soft_h;
        return true;
    }
    for (int i = 0; i < 16 && gl::glGetError() != GL_NO_ERROR; ++i) {
    }
    rgba->resize(static_cast<size_t>(g.framebuffer_w) * g.framebuffer_h * 4);
    gl::glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::glReadPixels(0, 0, g.framebuffer_w, g.framebuffer_h, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba->data());
    if (width) *width = g.framebuffer_w;
    if (height) *height = g.framebuffer_h;
    return gl::glGetError() == GL_NO_ERROR;
}

void set_framebuffer_size(int width, int height) {
    g.framebuffer_w = std::max(width, 0);
    g.framebuffer_h = std::max(height, 0);
}

int framebuffer_width() { return g.framebuffer_w; }

int framebuffer_height() { return g.framebuffer_h; }

GfxStats gfx_stats() { return g.last; }

GfxBackend gfx_backend() { return g.backend; }

namespace soft {

const uint8_t* framebuffer_pixels(int* width, int* height) {
    if (g.backend != GfxBackend::software || g.soft_pixels.empty()) return nullptr;
    if (width) *width = g.soft_w;
    if (height) *height = g.soft_h;
    return g.soft_pixels.data();
}

}  // namespace soft

bool gfx_has_highp() { return g.highp; }

std::string gfx_context_description() { return g.description; }

}  // namespace shell
