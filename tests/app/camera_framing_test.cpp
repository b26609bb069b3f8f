// What a player sees while the crowd runs: levels 1, 5 and 10 played headless, steered hard left, hard
// right and by the bot, with every frame from 0.5 s after the start to the first fight projected
// through the camera that draws at four screen shapes. Every soldier stands whole in the picture, the
// crowd's centre sits in its lower half, and no opaque prop is drawn between the camera and that
// centre (faded props are see-through, so they do not count).

#include "app/BotPlayer.h"
#include "app/HeadlessRun.h"
#include "game/combat/Character.h"
#include "game/combat/CharactersContainer.h"
#include "game/crowd/CameraDirector.h"
#include "game/crowd/FollowerBehaviour.h"
#include "game/crowd/OccluderFade.h"
#include "platform/render/render.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

using namespace phx;

namespace {

struct Shape {
    int width, height;
};
constexpr Shape kShapes[] = {{1080, 1920}, {1080, 2400}, {1170, 2532}, {1920, 1080}};

enum class Drive { Left, Right, Bot };
const char* Name(Drive d) { return d == Drive::Left ? "hard left" : d == Drive::Right ? "hard right" : "the bot"; }

struct Findings {
    int frames = 0;  // frames checked
    int outside = 0;  // soldier points outside the picture, over all frames and shapes
    int highCentre = 0;  // frames and shapes with the crowd's centre in the upper half
    int covered = 0;  // frames with an opaque prop on the ray to the crowd's centre
    bool fought = false;
    bool crowdGone = false;  // the traps took the whole crowd before any fight
    std::string first;  // the first fault, described

    void Note(std::string what) {
        if (first.empty()) first = std::move(what);
    }
};

Findings Play(int level, Drive drive) {
    Findings f;
    std::unique_ptr<BotPlayer> bot;
    if (drive == Drive::Bot) bot = std::make_unique<BotPlayer>(0.5f, 3u, level);
    HeadlessRunOptions o;
    o.level = level;
    o.seed = 3;
    o.maxSeconds = 120.0;
    if (drive != Drive::Bot) {
        ScriptLine line;
        line.time = 0.5;
        line.kind = ScriptLine::Kind::Stick;
        line.stick = Vec2(drive == Drive::Left ? -1.0f : 1.0f, 0.0f);
        o.input.push_back(line);
    }
    o.onFrame = [&](Engine& engine, double seconds) {
        const bool over = bot && bot->OnFrame(engine, seconds);
        FollowerBehaviour* crowd = engine.FindFirst<FollowerBehaviour>();
        CharactersContainer* registry = engine.FindFirst<CharactersContainer>();
        const Camera* camera = Renderer::Of(engine)->ActiveCamera();
        if (!crowd || !registry || !camera) return true;
        if (crowd->IsFighting()) {
            f.fought = true;
            return true;
        }
        if (seconds < 0.5) return over;
        ++f.frames;
        Vec3 centre(0.0f);
        int n = 0;
        for (const auto& ref : registry->GetCharacters(Team::Blue))
            if (const Character* c = ref.get()) {
                centre += c->gameObject().position();
                ++n;
            }
        if (n == 0) {
            f.crowdGone = true;
            return true;
        }
        centre /= static_cast<float>(n);
        for (const Shape& s : kShapes) {
            const Vec2 size(static_cast<float>(s.width), static_cast<float>(s.height));
            const auto where = [&](const char* what, Vec3 p) {
                std::ostringstream out;
                out << what << " at (" << p.x << ", " << p.y << ", " << p.z << ") on level " << level << ", "
                    << Name(drive) << ", " << s.width << " x " << s.height << ", " << seconds << " s";
                return out.str();
            };
            for (const auto& ref : registry->GetCharacters(Team::Blue)) {
                const Character* c = ref.get();
                if (!c) continue;
                const Vec3 feet = c->gameObject().position();
                for (const Vec3 p : {feet, feet + Vec3(0.0f, 1.8f, 0.0f)}) {
                    Vec2 at;
                    if (camera->WorldToScreen(p, size, at) && at.x >= 0.0f && at.x <= size.x && at.y >= 0.0f &&
                        at.y <= size.y)
                        continue;
                    ++f.outside;
                    f.Note(where("a soldier outside the picture", p));
                }
            }
            Vec2 middle;
            if (!camera->WorldToScreen(centre, size, middle) || middle.y < size.y * 0.5f) {
                ++f.highCentre;
                f.Note(where("the crowd's centre in the upper half", centre));
            }
        }
        // The ray from the camera to the middle of the soldiers' bodies against every prop drawn opaque.
        const Vec3 eye = camera->gameObject().position();
        const Vec3 focus = centre + Vec3(0.0f, 0.9f, 0.0f);
        for (const MeshRenderer* r : engine.FindAll<MeshRenderer>()) {
            if (!r->isActiveAndEnabled() || r->fade < 1.0f) continue;
            if (r->sharedMaterial && r->sharedMaterial->transparent) continue;
            if (r->GetComponentInParent<Character>(true)) continue;
            if (!SegmentHitsBox(r->BoundsToWorld(), eye, focus)) continue;
            ++f.covered;
            f.Note("\"" + r->gameObject().name() + "\" between the camera and the crowd on level " +
                   std::to_string(level) + ", " + Name(drive) + ", at " + std::to_string(seconds) + " s");
            break;
        }
        return over;
    };
    RunLevelHeadless(o);
    return f;
}

}  // namespace

TEST(CameraFraming, TheCrowdStaysWholeInThePictureAndNothingComesInFrontOfIt) {
    for (int level : {1, 5, 10})
        for (Drive drive : {Drive::Left, Drive::Right, Drive::Bot}) {
            const Findings f = Play(level, drive);
            SCOPED_TRACE("level " + std::to_string(level) + ", " + Name(drive));
            EXPECT_TRUE(f.fought || f.crowdGone) << "the run ended before its first fight";
            EXPECT_GT(f.frames, 300) << "the run to the first fight is at least five seconds";
            EXPECT_EQ(f.outside, 0) << f.first;
            EXPECT_EQ(f.highCentre, 0) << f.first;
            EXPECT_EQ(f.covered, 0) << f.first;
        }
}

// The box the fade and the test above use: a post's box meets the segments that cross it, grown by the
// margin, and not the ones that pass beside it or stop short.
TEST(CameraFraming, APropsBoxMeetsTheSegmentsThatCrossIt) {
    Engine engine;
    engine.Build([&] {
        GameObject& post = engine.CreateObject("Post");
        post.SetPosition(Vec3(0.0f, 0.0f, 5.0f));
        auto& r = post.AddComponent<MeshRenderer>();
        r.mesh = PrimitiveMesh::Pole;
        r.size = Vec3(2.0f, 6.0f, 2.0f);
    });
    MeshRenderer* post = engine.FindFirst<MeshRenderer>();
    ASSERT_NE(post, nullptr);
    const Mat4 box = post->BoundsToWorld();
    EXPECT_TRUE(SegmentHitsBox(box, Vec3(0, 3, 0), Vec3(0, 3, 10)));
    EXPECT_FALSE(SegmentHitsBox(box, Vec3(2, 3, 0), Vec3(2, 3, 10)));
    EXPECT_TRUE(SegmentHitsBox(box, Vec3(0.6f, 3, 0), Vec3(0.6f, 3, 10), 0.5f)) << "the margin grows the box";
    EXPECT_FALSE(SegmentHitsBox(box, Vec3(0, 3, 0), Vec3(0, 3, 4))) << "a segment that ends before it";
}

// The fight camera on every level: once the picture has settled on it, the middle of the crowd and the
// middle of the enemies it fights (the red soldiers within 12 of it) are both in the picture.
TEST(CameraFraming, TheFightCameraFramesBothGroupsOnEveryLevel) {
    for (int level = 1; level <= 10; ++level) {
        BotPlayer bot(0.7f, 5u, level);
        int fightFrames = 0, outside = 0;
        std::string first;
        HeadlessRunOptions o;
        o.level = level;
        o.seed = 5;
        o.maxSeconds = 120.0;
        o.onFrame = [&](Engine& engine, double seconds) {
            const bool over = bot.OnFrame(engine, seconds);
            const CameraDirector* director = engine.FindFirst<CameraDirector>();
            CharactersContainer* registry = engine.FindFirst<CharactersContainer>();
            const Camera* camera = Renderer::Of(engine)->ActiveCamera();
            if (!director || !registry || !camera) return true;
            if (director->Current() != CameraDirector::Shot::Fight || director->BlendProgress() < 1.0f) return over;
            Vec3 blue(0.0f), red(0.0f);
            int nb = 0, nr = 0;
            for (const auto& ref : registry->GetCharacters(Team::Blue))
                if (const Character* c = ref.get()) blue += c->gameObject().position(), ++nb;
            if (nb == 0) return over;
            blue /= static_cast<float>(nb);
            for (const auto& ref : registry->GetCharacters(Team::Red))
                if (const Character* c = ref.get(); c && glm::distance(c->gameObject().position(), blue) < 12.0f)
                    red += c->gameObject().position(), ++nr;
            if (nr == 0) return over;
            red /= static_cast<float>(nr);
            ++fightFrames;
            for (const Shape& s : kShapes) {
                const Vec2 size(static_cast<float>(s.width), static_cast<float>(s.height));
                for (const Vec3 p : {blue, red}) {
                    Vec2 at;
                    if (camera->WorldToScreen(p, size, at) && at.x >= 0 && at.x <= size.x && at.y >= 0 &&
                        at.y <= size.y)
                        continue;
                    ++outside;
                    if (first.empty())
                        first = "level " + std::to_string(level) + " at " + std::to_string(seconds) + " s, " +
                            std::to_string(s.width) + " x " + std::to_string(s.height) + ": a group's middle at (" +
                            std::to_string(p.x) + ", " + std::to_string(p.z) + ") is outside";
                }
            }
            return over;
        };
        RunLevelHeadless(o);
        SCOPED_TRACE("level " + std::to_string(level));
        EXPECT_GT(fightFrames, 0) << "no fight seen";
        EXPECT_EQ(outside, 0) << first;
    }
}
