// The gather half of a frame: the scene walked into plain lists (frame.h), no GL.
//
// The world comes from the renderer's own lists (cameras, lights, mesh renderers, the track, the 3D
// labels) and the particle service; the interface from whichever engine service implements
// InterfaceSource (the widgets, platform/ui); the overlay from SetOverlayLines. Instance data and the
// order of every list are exactly what the passes draw, so a test of the gather is a test of what a
// frame shows, short of the pixels.

#include "platform/animation/particles.h"
#include "platform/core/log.h"
#include "platform/navigation/level_path.h"
#include "platform/render/render.h"
#include "platform/render/render_pipeline.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace phx {

namespace {

using SteadyClock = std::chrono::steady_clock;

Vec4 ToVec4(Color c) { return Vec4(c.r, c.g, c.b, c.a); }

// glm indexes by column first, so each row is gathered across the columns. The fourth row of an
// affine matrix is 0 0 0 1 and is dropped; the translation ends up in each row's w, where the
// shader's dot with (p, 1) adds it.
void Rows(const Mat4& m, MeshInstance& out) {
    out.row0 = Vec4(m[0][0], m[1][0], m[2][0], m[3][0]);
    out.row1 = Vec4(m[0][1], m[1][1], m[2][1], m[3][1]);
    out.row2 = Vec4(m[0][2], m[1][2], m[2][2], m[3][2]);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// InterfaceList

QuadTexture InterfaceList::Picture(const std::string& path) {
    // A path keeps the number of its first use. Clear leaves the paths alone, so numbers stay
    // valid between frames, as they must: Gl::Texture stores its loaded pictures under them.
    auto it = pictureIndex_.find(path);
    if (it == pictureIndex_.end()) {
        it = pictureIndex_.emplace(path, static_cast<int>(pictures_.size())).first;
        pictures_.push_back(path);
    }
    return {QuadTexture::Kind::Picture, it->second};
}

// No batch starts until the next Quad, so a texture chosen and never drawn with costs nothing.
void InterfaceList::Use(QuadTexture texture) { current_ = texture; }

void InterfaceList::Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Vec4 c,
                         float mode) {
    // Only the last batch is compared, because merging with an earlier one would change what
    // covers what. Quads on white, atlas, atlas, white make three batches of 6, 12 and 6 vertices.
    if (batches_.empty() || !(batches_.back().texture == current_))
        batches_.push_back({current_, static_cast<std::uint32_t>(vertices_.size()), 0});
    const QuadVertex a{x0, y0, 0, u0, v0, c.r, c.g, c.b, c.a, mode};
    const QuadVertex b{x1, y0, 0, u1, v0, c.r, c.g, c.b, c.a, mode};
    const QuadVertex d{x1, y1, 0, u1, v1, c.r, c.g, c.b, c.a, mode};
    const QuadVertex e{x0, y1, 0, u0, v1, c.r, c.g, c.b, c.a, mode};
    // Two triangles sharing the diagonal a to d, as plain vertices: DrawQuads uses no index
    // buffer.
    vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
    batches_.back().count += 6;
}

void InterfaceList::Clear() {
    vertices_.clear();
    batches_.clear();
    // Each gather starts on white, whatever texture the last one ended with.
    current_ = QuadTexture::White();
}

// ---------------------------------------------------------------------------------------------
// The gather

bool Renderer::EnsureFont() {
    // 0 is untried, 1 loaded, -1 failed. A failure is remembered, so a missing font is warned
    // about once and not every frame.
    if (fontState_ == 0) {
        fontState_ = font_.Load(fontError_) ? 1 : -1;
        if (fontState_ < 0) log::Warning("The renderer draws no text: " + fontError_);
    }
    return fontState_ > 0;
}

// Sizes are settled first, since GatherWorld takes the aspect ratio from them. The lists are
// emptied even without a camera, so nothing of the previous frame is drawn again.
void Renderer::GatherFrame(int outWidth, int outHeight) {
    FrameLists& f = frame_;
    const RenderPipelineAsset& settings = RenderPipeline::Active();
    const float scale = settings ? std::clamp(settings->renderScale, 0.25f, 2.0f) : 1.0f;
    // A window of size 0 still counts as one pixel, which keeps the aspect ratio from dividing by
    // zero.
    f.outWidth = std::max(1, outWidth);
    f.outHeight = std::max(1, outHeight);
    // A 1280 x 720 output at scale 0.5 gives a 640 x 360 scene.
    f.sceneWidth = std::max(1, static_cast<int>(std::lround(f.outWidth * scale)));
    f.sceneHeight = std::max(1, static_cast<int>(std::lround(f.outHeight * scale)));
    f.msaaSamples = settings ? std::clamp(settings->msaaSamples, 1, 8) : 4;

    // Clearing keeps the vectors' memory for the next frame.
    for (auto& list : f.opaque) list.clear();
    f.translucent.clear();
    f.shadows.clear();
    f.particles.clear();
    f.labelQuads.clear();
    f.skyQuads.clear();
    f.labels = 0;
    f.fillMs = 0.0;
    f.road = nullptr;

    const Camera* camera = ActiveCamera();
    f.hasCamera = camera != nullptr;
    f.background = camera ? camera->backgroundColor : Color{0.1f, 0.11f, 0.14f, 1.0f};
    if (camera) {
        GatherWorld(*camera);
        GatherLabels();
    }

    // Cleared outside the test below, so the old interface disappears even when no source fills
    // it.
    interface_.Clear();
    // Looked up once and a null answer is kept too, so the service has to exist before the first
    // gather.
    if (!interfaceSourceLooked_) {
        interfaceSource_ = engine_.system<InterfaceSource>();
        interfaceSourceLooked_ = true;
    }
    if (interfaceSource_ && EnsureFont())
        interfaceSource_->GatherInterface(interface_,
                                          Vec2(static_cast<float>(f.outWidth), static_cast<float>(f.outHeight)));
    GatherOverlay();
}

void Renderer::GatherWorld(const Camera& camera) {
    FrameLists& f = frame_;
    const RenderPipelineAsset& settings = RenderPipeline::Active();
    const int particleBudget = settings ? std::max(0, settings->particleBudget) : 2000;
    const bool shadows = settings ? settings->shadows : true;

    f.viewProjection = camera.ViewProjection(static_cast<float>(f.sceneWidth) / static_cast<float>(f.sceneHeight));
    f.eye = camera.gameObject().position();
    f.fogStart = camera.fogStart;
    f.fogEnd = camera.fogEnd;
    // The first active light in the list wins and the others add nothing; without one, the fixed
    // values below stand in.
    const DirectionalLight* light = nullptr;
    for (const DirectionalLight* l : lights_)
        if (l->isActiveAndEnabled()) {
            light = l;
            break;
        }
    f.lightDirection = light ? light->gameObject().forward() : glm::normalize(Vec3(-0.35f, -1.0f, 0.45f));
    const Color lc = light ? light->color : Color{1.0f, 0.97f, 0.9f, 1.0f};
    const float li = light ? light->intensity : 1.0f;
    // Intensity goes into the colour here, so the shader has no separate factor.
    f.lightColor = Vec3(lc.r * li, lc.g * li, lc.b * li);
    f.ambient = light ? std::clamp(light->ambient, 0.0f, 1.0f) : 0.45f;
    const float shadowStrength = light ? light->shadowStrength : 0.35f;

    // The sky from the horizon (where the camera's level view direction lands) to the top of the picture.
    Vec3 level = camera.gameObject().forward();
    // Looking straight up or down leaves almost no level direction; the horizon then stays at -1
    // and the sky spans the whole picture.
    level.y = 0.0f;
    float horizon = -1.0f;
    if (glm::dot(level, level) > 1e-6f) {
        // Projects a point far ahead at eye height; y / w is its height on the screen from -1 to
        // 1. A camera looking level gets 0, and one tilted down gets a higher horizon and less
        // sky.
        const Vec4 clip = f.viewProjection * Vec4(f.eye + glm::normalize(level) * (camera.farClipPlane * 0.9f), 1.0f);
        if (clip.w > 1e-5f) horizon = std::clamp(clip.y / clip.w, -1.0f, 1.0f);
    }
    if (horizon < 1.0f) {
        const Color lo = camera.backgroundColor, hi = camera.skyColor;
        const float top = 1.0f;
        const float z = 1.0f;  // the far plane: the depth test keeps it behind everything drawn
        // Corners are already in clip space, as DrawSky uses an identity transform. The lower edge
        // has the background colour, which is also the fog colour, so distant ground meets the sky
        // without a seam.
        const QuadVertex a{-1, horizon, z, 0, 0, lo.r, lo.g, lo.b, 1, 0},
            b{1, horizon, z, 1, 0, lo.r, lo.g, lo.b, 1, 0};
        const QuadVertex c{1, top, z, 1, 1, hi.r, hi.g, hi.b, 1, 0}, d{-1, top, z, 0, 1, hi.r, hi.g, hi.b, 1, 0};
        f.skyQuads.insert(f.skyQuads.end(), {a, b, c, a, c, d});
    }

    // The road: one track, keyed by its shape and look so its geometry is built again only when
    // they change.
    for (const PathRenderer* p : paths_) {
        if (!p->isActiveAndEnabled()) continue;
        const LevelPath* lp = p->GetComponent<LevelPath>();
        // A track without length has no geometry to build, so the search goes on to the next one.
        if (!lp || lp->path().length() <= 0.0f) continue;
        f.road = p;
        // DrawRoad rebuilds when this differs from the key it last built. Length 120.5 contributes
        // 120500, the point count goes in from bit 40, and width 4 contributes 400 from bit 48.
        f.roadKey = static_cast<std::uint64_t>(lp->path().length() * 1000.0f) ^
            (static_cast<std::uint64_t>(lp->points.size()) << 40) ^ (static_cast<std::uint64_t>(p->width * 100) << 48) ^
            reinterpret_cast<std::uintptr_t>(p);
        // Colours go with each draw as instance data, so changing one needs no new geometry and
        // stays out of the key.
        f.roadColor = p->sharedMaterial ? ToVec4(p->sharedMaterial->color) : Vec4(0.62f, 0.6f, 0.57f, 1.0f);
        f.kerbColor = p->kerbMaterial ? ToVec4(p->kerbMaterial->color) : Vec4(0.95f, 0.95f, 0.95f, 1.0f);
        f.groundColor = p->groundMaterial ? ToVec4(p->groundMaterial->color) : Vec4(0.45f, 0.68f, 0.33f, 1.0f);
        f.roadKey ^= static_cast<std::uint64_t>(p->groundWidth * 10.0f) << 20;
        break;
    }

    // Instances, per mesh kind.
    const auto fillStart = SteadyClock::now();
    const Vec3 eye = f.eye;
    for (std::size_t i = 0; i < meshes_.size(); ++i) {
        detail::PrefetchAhead(meshes_.items(), i);
        const MeshRenderer& r = *meshes_[i];
        if (r.fade <= 0.0f) continue;  // faded away
        const GameObject& o = r.gameObject();
        const Mat4& l = o.localToWorld();
        Mat4 m;
        // The world matrix times a move to center and a scale by size, written out. Each axis
        // column is scaled by its own size, while center passes through the unscaled matrix, so
        // size does not stretch the offset.
        m[0] = l[0] * r.size.x;
        m[1] = l[1] * r.size.y;
        m[2] = l[2] * r.size.z;
        m[3] = l * Vec4(r.center, 1.0f);
        MeshInstance in;
        Rows(m, in);
        const Material* mat = r.sharedMaterial.get();
        in.color = mat ? ToVec4(mat->color) : Vec4(0.7f, 0.7f, 0.7f, 1.0f);
        in.emission = mat ? ToVec4(mat->emission) : Vec4(0.0f);
        // A pose source takes precedence over the renderer's own pose.
        in.pose = r.poseSource ? r.poseSource->CurrentPose() : r.pose;
        const int kind = static_cast<int>(r.mesh);
        if (r.fade < 1.0f) in.color.a *= std::max(r.fade, 0.0f);
        // A mesh that is fading blends even if its material is opaque, so it needs the sorted
        // list. The rest are grouped by kind, which lets DrawOpaque use one call per kind.
        if ((mat && mat->transparent) || r.fade < 1.0f) {
            const Vec3 at(m[3]);
            // Distance is to the mesh's centre, so a large mesh sorts by its middle and not by its
            // nearest part.
            f.translucent.push_back({glm::length(at - eye), kind, in});
        } else {
            f.opaque[kind].push_back(in);
        }
        if (r.castShadow && shadows) {
            const Vec3 at(m[3]);
            // The longer of the two horizontal axes, so the round shadow covers an oblong mesh.
            const float radius = std::max(glm::length(Vec3(m[0])), glm::length(Vec3(m[2])));
            MeshInstance s{};
            // The shader fades the disc out at local radius 0.5, which makes d its diameter: an
            // axis length of 2 gives 2.3, or 1.8 for a figure.
            const float d = (r.mesh == PrimitiveMesh::Figure ? 0.9f : 1.15f) * radius;
            s.row0 = Vec4(d, 0.0f, 0.0f, at.x);
            // Height comes from the object's origin, not the mesh centre. The 0.04 lifts it over
            // the road at 0 and the kerbs at 0.02, which would otherwise hide it in the depth
            // test.
            s.row1 = Vec4(0.0f, 1.0f, 0.0f, l[3].y + 0.04f);
            s.row2 = Vec4(0.0f, 0.0f, d, at.z);
            s.color = Vec4(0.0f, 0.0f, 0.0f, shadowStrength);
            f.shadows.push_back(s);
        }
    }
    f.fillMs = std::chrono::duration<double, std::milli>(SteadyClock::now() - fillStart).count();
    // Blending needs the far ones first. DrawTranslucent then joins only neighbours of the same
    // kind, so mixed kinds at mixed distances cost more calls.
    std::sort(
        f.translucent.begin(), f.translucent.end(),
        [](const FrameLists::Translucent& a, const FrameLists::Translucent& b) { return a.distance > b.distance; });

    // Particles: small spheres that shrink as they age, within the configuration's budget.
    if (const ParticleSystem* ps = ParticleSystem::Of(engine_)) {
        for (const ParticleEffect* e : ps->effects()) {
            for (const Particle& p : e->particles()) {
                // Leaves only the inner loop, but later effects stop at their first particle as
                // well. Effects early in the list therefore get the budget first.
                if (static_cast<int>(f.particles.size()) >= particleBudget) break;
                // Runs from 1 at birth to 0 at the end; a lifetime of 0 counts as over, which
                // avoids the division.
                const float life = p.lifetime > 0.0f ? std::clamp(1.0f - p.age / p.lifetime, 0.0f, 1.0f) : 0.0f;
                // Shrinks to 30 percent: a start size of 0.5 at half its life gives 0.5 * 0.65 =
                // 0.325.
                const float d = e->startSize * (0.3f + 0.7f * life);
                MeshInstance in{};
                in.row0 = Vec4(d, 0.0f, 0.0f, p.position.x);
                in.row1 = Vec4(0.0f, d, 0.0f, p.position.y);
                in.row2 = Vec4(0.0f, 0.0f, d, p.position.z);
                in.color = ToVec4(e->startColor);
                // Particles are drawn before blending is switched on, so ageing shows in size and
                // glow, not in alpha.
                in.color.a = 1.0f;
                in.emission = Vec4(e->startColor.r, e->startColor.g, e->startColor.b, 0.5f * life);
                f.particles.push_back(in);
            }
        }
    }
}

void Renderer::GatherLabels() {
    // 3D labels: readable by a viewer looking along the label's forward axis.
    FrameLists& f = frame_;
    bool any = false;
    for (const TextLabel3D* label : labels_)
        if (label->isActiveAndEnabled() && !label->text.empty()) any = true;
    // The font is asked for only when some label has text to show.
    if (!any || !EnsureFont()) return;
    // Scratch vectors borrowed from the interface list; they are refilled for each line or label
    // and hold nothing that must last.
    std::vector<render::GlyphQuad>& glyphs = interface_.glyphs;
    std::vector<std::string_view>& lines = interface_.lines;
    for (const TextLabel3D* label : labels_) {
        if (!label->isActiveAndEnabled() || label->text.empty() || label->fade <= 0.0f) continue;
        const float alpha = label->color.a * std::min(label->fade, 1.0f);
        const Mat4& l = label->gameObject().localToWorld();
        // World units per atlas pixel, making fontSize the height of one line: 0.5 over a line
        // height of 64 is 1/128.
        const float px = label->fontSize / font_.lineHeight();
        render::SplitLines(label->text, lines);
        const float total = font_.lineHeight() * static_cast<float>(lines.size());
        // Centres the block on the label's origin, with y still pointing down. Two lines of 64
        // with ascent 50 put the baselines at -64 + 50 = -14 and at 50.
        float baseline = -total * 0.5f + font_.ascent();
        for (std::string_view line : lines) {
            glyphs.clear();
            const float width = font_.Layout(line, glyphs);
            for (const render::GlyphQuad& q : glyphs) {
                const float x0 = (q.x0 - width * 0.5f) * px, x1 = (q.x1 - width * 0.5f) * px;
                // The sign flips here, from the atlas's y down to the world's y up.
                const float y0 = -(q.y0 + baseline) * px, y1 = -(q.y1 + baseline) * px;
                const Vec3 c[4] = {Vec3(l * Vec4(x0, y0, 0, 1)), Vec3(l * Vec4(x1, y0, 0, 1)),
                                   Vec3(l * Vec4(x1, y1, 0, 1)), Vec3(l * Vec4(x0, y1, 0, 1))};
                const float uv[4][2] = {{q.u0, q.v0}, {q.u1, q.v0}, {q.u1, q.v1}, {q.u0, q.v1}};
                const int order[6] = {0, 1, 2, 0, 2, 3};
                for (int k : order)
                    f.labelQuads.push_back({c[k].x, c[k].y, c[k].z, uv[k][0], uv[k][1], label->color.r, label->color.g,
                                            label->color.b, alpha, 1.0f});
            }
            baseline += font_.lineHeight();
        }
        ++f.labels;
    }
}

void Renderer::GatherOverlay() {
    // The development overlay: a dark box with the lines in the top-left corner.
    overlayList_.Clear();
    if (overlay_.empty() || !EnsureFont()) return;
    // Line height in screen pixels: 1080 rows give 22.5, while 480 would give 10 and is raised to
    // 14 to stay readable.
    const float px = std::max(14.0f, static_cast<float>(frame_.outHeight) / 48.0f);
    const float k = px / font_.lineHeight();
    float width = 0.0f;
    for (const std::string& line : overlay_) width = std::max(width, font_.Measure(line) * k);
    // The box goes in before the text, since the interface is drawn without a depth test and later
    // quads cover earlier ones.
    overlayList_.Use(QuadTexture::White());
    const float pad = px * 0.4f;
    overlayList_.Quad(0, 0, width + 2 * pad, px * static_cast<float>(overlay_.size()) + 2 * pad, 0, 0, 1, 1,
                      Vec4(0.0f, 0.0f, 0.0f, 0.55f), 0.0f);
    overlayList_.Use(QuadTexture::Atlas());
    float top = pad;
    for (const std::string& line : overlay_) {
        overlayList_.glyphs.clear();
        font_.Layout(line, overlayList_.glyphs);
        // The glyphs' y is relative to the baseline, so the ascent is added to bring the tops of
        // the letters down to top.
        const float baseline = top + font_.ascent() * k;
        for (const render::GlyphQuad& q : overlayList_.glyphs)
            overlayList_.Quad(pad + q.x0 * k, baseline + q.y0 * k, pad + q.x1 * k, baseline + q.y1 * k, q.u0, q.v0,
                              q.u1, q.v1, Vec4(0.7f, 1.0f, 0.7f, 1.0f), 1.0f);
        // px equals the font's line height times k, so the lines fill exactly the height given to
        // the box.
        top += px;
    }
}

}  // namespace phx
