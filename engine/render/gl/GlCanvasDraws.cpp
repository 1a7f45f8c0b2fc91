// GlRenderer's interface: every root canvas over the scene, camera canvases below overlays, then
// by sorting order; texts, sprites and pixel images as textures made once and kept (texts up to
// a cache's worth, pixel images while they are drawn).

#include "engine/render/gl/GlRenderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/io/FileOpener.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/gl/GlRendererShared.h"
#include "engine/render/gl/SpriteFile.h"
#include "engine/render/gl/TextOutline.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/UiRect.h"

namespace engine {

using gl::UploadRgba;

namespace {

// Every text is drawn from this one font file, at whatever pixel sizes FontFor opens. If it can't
// be read, FontFor hands back null, TextureFor does the same and DrawCanvasNode skips the text,
// while rectangles, shapes and sprites still draw.
constexpr const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Reaching this count empties the whole text cache at the next miss rather than dropping single
// entries, so the texts still on screen are rendered again as they come up.
constexpr size_t kMaxCachedTexts = 512;

// Component by component, alpha included, so a tint with alpha 0.5 halves the opacity of the
// graphic as well.
Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

// Gathers the active root canvases, sorts them back to front and walks each one's tree through
// DrawCanvasNode. What is drawn later covers what came before, so order alone decides what is on
// top. It then sweeps the pixel image textures by their used marks, which makes it a once-a-frame
// call.
void GlRenderer::DrawCanvases() {
    std::vector<Canvas*> roots;
    for (Canvas* c : m_Canvases.Active())
        if (c->IsRootCanvas()) roots.push_back(c);
    // Camera canvases below overlays, then by sorting order; ties keep hierarchy order.
    std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) {
        bool ca = a->RenderMode() == CanvasRenderMode::ScreenSpaceCamera;
        bool cb = b->RenderMode() == CanvasRenderMode::ScreenSpaceCamera;
        // The canvas kind outranks the sorting order: a camera canvas of order 10 still goes below
        // an overlay of order 0.
        if (ca != cb) return ca;
        return a->SortingOrder() < b->SortingOrder();
    });
    // All quads lie at z 0, so a depth test would set them against the scene and each other
    // instead of keeping the painting order.
    glDisable(GL_DEPTH_TEST);
    // One unit is one pixel, with the origin at the bottom left and y pointing up, the space
    // ScreenRect's results are drawn in.
    glm::mat4 proj = glm::ortho(0.0f, float(m_Width), 0.0f, float(m_Height), -1.0f, 1.0f);
    // The screen centre is the particle origin to begin with; it holds until a node with a UiRect
    // puts its own centre in its place.
    for (Canvas* c : roots)
        DrawCanvasNode(*c->GetSceneObject(), proj, c->ScaleFactor(Vec2(m_Width, m_Height)),
                       Vec2(m_Width, m_Height) * 0.5f);
    // Textures of pixel images that were not drawn this frame go.
    for (auto it = m_PixelTextures.begin(); it != m_PixelTextures.end();) {
        // TextureFor sets the mark while the canvases are drawn. Clearing it here means an image
        // must be drawn again next frame to stay; one that is hidden for a frame is uploaded anew
        // when it returns.
        if (!it->second.used) {
            glDeleteTextures(1, &it->second.texture);
            it = m_PixelTextures.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

// Paints a node's graphics in component order, then its particles, then its children, so children
// cover their parent and later siblings cover earlier ones. An inactive node ends the walk for its
// whole subtree. A node without a UiRect draws no graphics but still passes scale and origin on to
// its children.
void GlRenderer::DrawCanvasNode(SceneObject& node, const glm::mat4& proj, float scale,
                                Vec2 origin) {
    if (!node.ActiveInHierarchy()) return;
    UiRect* rect = node.GetComponent<UiRect>();
    if (rect) {
        Rect r = rect->ScreenRect(Vec2(m_Width, m_Height));
        // The centre of this rectangle becomes the origin for particles on this node and, through
        // the recursion, on descendants that have no UiRect of their own.
        origin = {r.x + r.width / 2, r.y + r.height / 2};
        for (auto& comp : node.Components()) {
            auto* g = dynamic_cast<UiGraphic*>(comp.get());
            if (!g || !g->IsActiveAndEnabled()) continue;
            Color color = g->Color();
            // The tint reaches just the graphic the selectable names as its target; a label inside
            // a button, say, keeps its own colour unless it is that target.
            if (auto* sel = node.GetComponentInParent<UiSelectable>();
                sel && sel->TargetGraphic() == g)
                color = Multiply(color, sel->CurrentTint());
            if (auto* text = dynamic_cast<Text*>(g)) {
                if (text->GetText().empty()) continue;
                // Rounded to the nearest pixel with a floor of 6: size 14 at scale 1.5 gives 21,
                // and size 3 at scale 1 gives 6.
                int px = std::max(6, int(float(text->FontSize()) * scale + 0.5f));
                const float outline = text->OutlineSize() * scale;
                Color oc = text->OutlineColor();
                const bool outlined = oc.a > 0 && outline > 0;
                // The outline fades along with the text. An opaque outline on a text of alpha 0.5
                // ends at 0.5, which rules out the composed picture below and takes the eight
                // copies instead.
                oc.a *= color.a;
                // The plain glyph picture is fetched even when a composed one will be drawn,
                // because its size, free of any outline margin, is what the alignment works with.
                const TextTexture* t = TextureFor(text->GetText(), px, 0, {});
                if (!t) continue;
                float w = float(t->width), h = float(t->height);
                // The remainder by 3 is the column and the quotient the row: 5 gives column 2 and
                // row 1, so the text sits at the right edge, centred vertically. 0 keeps the upper
                // left defaults.
                int a = static_cast<int>(text->Alignment());  // rows: upper, middle, lower
                // The y here is the bottom edge of the text, hence the height taken off the top of
                // the rectangle.
                float x = r.x, y = r.YMax() - h;
                if (a % 3 == 1) x = r.x + (r.width - w) / 2;
                if (a % 3 == 2) x = r.XMax() - w;
                if (a / 3 == 1) y = r.y + (r.height - h) / 2;
                if (a / 3 == 2) y = r.y;
                // An opaque outline comes composed with the glyphs in one picture, made for the
                // text's place within a pixel and drawn on whole pixels.
                const Vec2 whole{std::floor(x), std::floor(y)};
                const TextTexture* c =
                    outlined && oc.a >= 1
                        ? TextureFor(text->GetText(), px, outline, Vec2{x, y} - whole)
                        : nullptr;
                if (c) {
                    // The composed picture is larger than the glyphs by its margin, so its corner
                    // moves out by that much to keep the glyphs where the alignment put them.
                    const float x0 = whole.x - float(c->margin), y0 = whole.y - float(c->margin);
                    // glUniform writes to the program in use, so Use must come before the outline
                    // colour is set; DrawQuad then selects the same mode and the value stands.
                    const Program& p = Use(kOutlinedText);
                    m_Gl.Uniform4f(p.outline, oc.r, oc.g, oc.b, oc.a);
                    // The shader gives the colour times its coverage (text over outline).
                    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                    DrawQuad(proj, x0, y0, x0 + float(c->width), y0 + float(c->height), color,
                             c->texture, kOutlinedText);
                    // The other canvas draws count on blending by alpha, so it is put back
                    // straight away.
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                    continue;
                }
                if (outlined) {
                    // Eight copies round the glyphs make the outline.
                    for (int dx = -1; dx <= 1; ++dx)
                        for (int dy = -1; dy <= 1; ++dy)
                            if (dx != 0 || dy != 0) {
                                // With an outline of 2 the copies sit at 2 pixels left, right,
                                // above and below and at the four diagonals. They go down before
                                // the glyphs, which then cover their middle.
                                const float ox = float(dx) * outline, oy = float(dy) * outline;
                                DrawQuad(proj, x + ox, y + oy, x + w + ox, y + h + oy, oc,
                                         t->texture);
                            }
                }
                DrawQuad(proj, x, y, x + w, y + h, color, t->texture);
            } else if (color.a <= 0) {
                continue;
            } else if (auto* image = dynamic_cast<Image*>(g);
                       image && image->Pixels() && image->Pixels()->width > 0) {
                // Mode 4 has to be named, since the default for a textured quad is mode 2, which
                // takes just the alpha from the texture. Pixels win over a sprite name; an image
                // with a width of 0 falls through to DrawImage.
                DrawQuad(proj, r.x, r.y, r.XMax(), r.YMax(), color, TextureFor(image->Pixels()), 4);
            } else if (auto* sprite = dynamic_cast<Image*>(g)) {
                DrawImage(proj, r, *sprite, color);
            } else {
                DrawQuad(proj, r.x, r.y, r.XMax(), r.YMax(), color, 0);
            }
        }
    }
    if (auto* ps = node.GetComponent<ParticleSystem>();
        ps && ps->IsActiveAndEnabled() && !ps->Particles().empty())
        DrawUiParticles(*ps, proj, scale, origin);
    for (Transform* child : node.GetTransform()->Children())
        DrawCanvasNode(*child->GetSceneObject(), proj, scale, origin);
}

// Builds two triangles of six floats a vertex, with the texture coordinates in the first two
// floats of the normal, where the flat vertex shader looks for them. Mode 0 stands for a choice: 2
// with a texture, 1 without.
void GlRenderer::DrawQuad(const glm::mat4& proj, float x0, float y0, float x1, float y1, Color c,
                          unsigned texture, int mode) {
    // Texture rows run top to bottom, so v is 0 at the top edge.
    std::vector<float> v = {x0, y0, 0, 0, 1, 0, x1, y0, 0, 1, 1, 0, x1, y1, 0, 1, 0, 0,
                            x0, y0, 0, 0, 1, 0, x1, y1, 0, 1, 0, 0, x0, y1, 0, 0, 0, 0};
    if (texture) {
        // Unit 0 is the one Build points each program's uTex at.
        m_Gl.ActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    DrawDynamic(v, proj, c, mode ? mode : texture ? 2 : 1);
}

// Three sprite names are shapes worked out in the shader, and names ending in .png are picture
// files. Any other name, or a picture that can't be read, gives a plain rectangle in the image's
// colour.
void GlRenderer::DrawImage(const glm::mat4& proj, const Rect& r, const Image& image, Color c) {
    const std::string& sprite = image.Sprite();
    const float shorter = std::min(r.width, r.height);
    auto shape = [&](int kind, float radius) {
        // The uniforms belong to program 3 and must be set while it is in use, ahead of the draw
        // that reads them.
        const Program& p = Use(3);
        m_Gl.Uniform1i(p.shape, kind);
        m_Gl.Uniform2f(p.size, r.width, r.height);
        m_Gl.Uniform1f(p.radius, std::max(0.0f, radius));
        DrawQuad(proj, r.x, r.y, r.XMax(), r.YMax(), c, 0, 3);
    };
    if (sprite == "circle") return shape(0, 0);
    // On a 200 by 80 rectangle the corner radius is 20 here and 40 for the pill, whose short ends
    // thereby become half circles.
    if (sprite == "rounded") return shape(1, shorter * 0.25f);
    if (sprite == "pill") return shape(1, shorter * 0.5f);
    const TextTexture* picture = sprite.ends_with(".png") ? SpriteTexture(sprite) : nullptr;
    if (!picture) return DrawQuad(proj, r.x, r.y, r.XMax(), r.YMax(), c, 0);
    float x0 = r.x, y0 = r.y, w = r.width, h = r.height;
    if (image.PreserveAspect() && picture->width > 0 && picture->height > 0) {
        // The smaller ratio fits the whole picture inside: 100 by 50 in a 200 by 200 rectangle
        // gives scale 2, a size of 200 by 100 and 50 pixels free below and above.
        float scale = std::min(r.width / float(picture->width), r.height / float(picture->height));
        w = float(picture->width) * scale;
        h = float(picture->height) * scale;
        x0 = r.x + (r.width - w) / 2;
        y0 = r.y + (r.height - h) / 2;
    }
    DrawQuad(proj, x0, y0, x0 + w, y0 + h, c, picture->texture, 4);
}

const GlRenderer::TextTexture* GlRenderer::SpriteTexture(const std::string& path) {
    if (auto it = m_Sprites.find(path); it != m_Sprites.end())
        return it->second.texture ? &it->second : nullptr;
    // The entry is made before the file is read, so a failure stays behind as an entry with
    // texture 0. Later calls find it and return null without reading or warning again.
    TextTexture& t = m_Sprites[path];
    auto fail = [&](const std::string& why) -> const TextTexture* {
        m_World.GetLog().Warning("GlRenderer: cannot read the sprite '" + InputExcerpt(path) +
                                 "': " + why);
        return nullptr;
    };
    std::string why;
    const auto sprite = ReadSprite(m_World.App().ContentPath(), path, why);
    if (!sprite) return fail(why);
    t.width = sprite->width;
    t.height = sprite->height;
    t.texture = UploadRgba(sprite->width, sprite->height, sprite->width, sprite->rgba.data());
    return &t;
}

// Finds the texture by the image's address and uploads the pixels again when their version has
// moved on. Marking it used is what carries it through the sweep at the end of DrawCanvases.
unsigned GlRenderer::TextureFor(const std::shared_ptr<const PixelImage>& pixels) {
    PixelTexture& t = m_PixelTextures[pixels.get()];
    t.used = true;
    if (!t.texture) {
        t.pixels = pixels;
        glGenTextures(1, &t.texture);
        glBindTexture(GL_TEXTURE_2D, t.texture);
        // GL's default minifying filter expects mipmaps; just level 0 is uploaded, so without this
        // the texture would be incomplete and not sample properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Any version other than the current one will do, so that the check below makes the first
        // upload.
        t.version = pixels->version - 1;
    }
    // A buffer that doesn't match the stated size would make GL read past its end. It is passed
    // over with the version left as it was, so the next draw tries again.
    if (t.version != pixels->version &&
        pixels->rgba.size() == size_t(pixels->width) * pixels->height * 4) {
        glBindTexture(GL_TEXTURE_2D, t.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pixels->width, pixels->height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels->rgba.data());
        t.version = pixels->version;
    }
    return t.texture;
}

// Keeps one font for each pixel size, null included, so a size that fails to open warns once and
// is not tried again.
TTF_Font* GlRenderer::FontFor(int pixelSize) {
    if (!m_TtfReady) return nullptr;
    auto it = m_Fonts.find(pixelSize);
    if (it != m_Fonts.end()) return it->second;
    // The file is read once, through the opener, and every size is made from those bytes (which
    // must outlive the fonts).
    if (!m_FontRead) {
        // Set before the read, so a missing file is not looked for again at the next size.
        m_FontRead = true;
        std::string why;
        if (auto bytes = ReadWholeFile(kFontPath, FileKind::Font, why))
            m_FontBytes = std::move(*bytes);
        else
            m_World.GetLog().Warning(std::string("GlRenderer: no font: '") + kFontPath +
                                     "': " + why);
    }
    TTF_Font* font = nullptr;
    if (!m_FontBytes.empty()) {
        // The 1 hands the SDL_RWops to SDL_ttf, which closes it; the bytes behind it stay with
        // m_FontBytes.
        font = TTF_OpenFontRW(SDL_RWFromConstMem(m_FontBytes.data(), int(m_FontBytes.size())), 1,
                              pixelSize);
        if (!font) m_World.GetLog().Warning(std::string("GlRenderer: no font: ") + TTF_GetError());
    }
    m_Fonts[pixelSize] = font;
    return font;
}

// Looks a text up by its string, pixel size, outline and place within a pixel, and renders it on a
// miss. The pointer leads into m_Texts and holds until a miss on a full cache clears it. Failures
// are not stored, so they are tried again at the next draw.
const GlRenderer::TextTexture* GlRenderer::TextureFor(const std::string& text, int px,
                                                      float outline, Vec2 phase) {
    // Outlines a 64th of a pixel apart share a picture, and so do places a 16th apart: a text
    // that moves comes back to the pictures of the places it passed.
    const int outline64 = std::max(0, int(outline * 64 + 0.5f));
    // A phase of 0.3 becomes 5; 0.98 would round to 16 and is held at 15. Without an outline the
    // phase is 0, so a plain text has one picture wherever it stands.
    auto in16 = [&](float v) { return outline64 ? std::clamp(int(v * 16 + 0.5f), 0, 15) : 0; };
    const int phaseX16 = in16(phase.x), phaseY16 = in16(phase.y);
    // Both phases are below 16, so they pack into one number without clashing: 5 and 12 give 92.
    auto key = std::make_tuple(text, px, outline64, phaseX16 * 16 + phaseY16);
    if (auto it = m_Texts.find(key); it != m_Texts.end()) return &it->second;
    TTF_Font* font = FontFor(px);
    if (!font) return nullptr;
    if (m_Texts.size() >= kMaxCachedTexts) {
        for (auto& [k, t] : m_Texts)
            glDeleteTextures(1, &t.texture);
        m_Texts.clear();
    }
    // Rendered in white, so one picture serves every colour; the shader applies the tint when it
    // is drawn.
    SDL_Surface* raw = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!raw) return nullptr;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(raw);
    if (!s) return nullptr;
    TextTexture t;
    if (outline64 == 0) {
        t.width = s->w;
        t.height = s->h;
        // The pitch is in bytes and a pixel takes four, so this passes the row length in pixels,
        // padding included.
        t.texture = UploadRgba(s->w, s->h, s->pitch / 4, s->pixels);
    } else {
        // Just the alpha of each pixel, its fourth byte, is kept, and the rows are packed without
        // the surface's padding.
        std::vector<uint8_t> coverage(size_t(s->w) * size_t(s->h));
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x)
                coverage[size_t(y) * size_t(s->w) + size_t(x)] =
                    static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x * 4 + 3];
        // Composed from the rounded values in the key rather than the ones passed in, so the
        // picture is the same whichever text asks for it first.
        const OutlinedText o = ComposeOutline(coverage, s->w, s->h, float(outline64) / 64,
                                              float(phaseX16) / 16, float(phaseY16) / 16);
        t.width = o.width;
        t.height = o.height;
        t.margin = o.margin;
        t.texture = UploadRgba(o.width, o.height, o.width, o.rgba.data());
    }
    SDL_FreeSurface(s);
    return &(m_Texts[key] = t);
}

}  // namespace engine
