// The library side of navigation: baking box triangles with Recast into one Detour tile, the queries
// the engine needs on it, and the DetourCrowd wrapper. The components in navigation.cpp see only the
// plain types of navigation.h.

#include "platform/navigation/navigation.h"

#include "platform/core/assert.h"
#include "platform/core/kept_results.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace phx {

namespace detail {

constexpr unsigned short kWalkFlag = 1;
constexpr int kQueryNodes = 4096;  // search nodes of a mesh query
constexpr int kMaxPath = 256;  // polygons of a corridor (DetourCrowd's own limit)

float PolylineLength(const float* points, int count) {
    float sum = 0.0f;
    for (int i = 1; i < count; ++i) sum += dtVdist(points + 3 * (i - 1), points + 3 * i);
    return sum;
}

}  // namespace detail

struct NavMesh::Impl {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    int polygons = 0;
    ~Impl();
};

// ---------------------------------------------------------------------------------------------
// Geometry

void NavGeometry::AddTriangle(Vec3 a, Vec3 b, Vec3 c) {
    const int base = static_cast<int>(vertices.size() / 3);
    for (Vec3 v : {a, b, c}) {
        vertices.push_back(v.x);
        vertices.push_back(v.y);
        vertices.push_back(v.z);
    }
    triangles.push_back(base);
    triangles.push_back(base + 1);
    triangles.push_back(base + 2);
}

void NavGeometry::AddBox(const Mat4& localToWorld, Vec3 centre, Vec3 size) {
    const Vec3 h = 0.5f * glm::abs(size);
    const int base = static_cast<int>(vertices.size() / 3);
    // Corner i has bit 0 → +x, bit 1 → +y, bit 2 → +z.
    for (int i = 0; i < 8; ++i) {
        const Vec3 local = centre + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        const Vec3 w = Vec3(localToWorld * Vec4(local, 1.0f));
        vertices.push_back(w.x);
        vertices.push_back(w.y);
        vertices.push_back(w.z);
    }
    // Faces wound so that Recast (which takes counter-clockwise seen from outside, y up, as the
    // front) sees their outward normals: top (+y) up, bottom down, sides sideways.
    static const int kFaces[12][3] = {
        {2, 6, 7}, {2, 7, 3},  // +y
        {0, 1, 5}, {0, 5, 4},  // -y
        {1, 3, 7}, {1, 7, 5},  // +x
        {0, 4, 6}, {0, 6, 2},  // -x
        {4, 5, 7}, {4, 7, 6},  // +z
        {0, 2, 3}, {0, 3, 1},  // -z
    };
    // A mirroring transform (negative scale) turns the winding inside out.
    const bool mirrored = glm::determinant(glm::mat3(localToWorld)) < 0.0f;
    for (const auto& f : kFaces) {
        triangles.push_back(base + f[0]);
        triangles.push_back(base + (mirrored ? f[2] : f[1]));
        triangles.push_back(base + (mirrored ? f[1] : f[2]));
    }
}

// ---------------------------------------------------------------------------------------------
// Bake

NavMesh::NavMesh() : impl_(std::make_unique<Impl>()) {}
NavMesh::~NavMesh() = default;

NavMesh::Impl::~Impl() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
}

namespace {

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Frees Recast's intermediate products whatever path the bake leaves by.
struct RecastScratch {
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    ~RecastScratch() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

}  // namespace

// A packed tile as Detour's builder made it, before a mesh takes it in (which writes its links).
struct NavMesh::Packed {
    std::vector<unsigned char> bytes;
    int polygons = 0;
    Vec3 boundsMin{0.0f}, boundsMax{0.0f};
};

namespace {

// Bakes kept for reuse, by their exact input.
struct BakeInput {
    std::vector<float> vertices;
    std::vector<int> triangles;
    NavBakeSettings settings;
};

bool SameInput(const BakeInput& k, const NavGeometry& geometry, const NavBakeSettings& s) {
    return k.settings == s && SameBits(k.vertices, geometry.vertices) && SameBits(k.triangles, geometry.triangles);
}

// A bake under way on a worker thread. Only the thread that started it looks at it; the worker
// touches nothing but its own copy of the input and its own error text.
struct BakeUnderWay {
    BakeInput input;
    std::future<std::shared_ptr<const NavMesh::Packed>> tile;
    std::shared_ptr<std::string> error = std::make_shared<std::string>();
};

struct BakeStore {
    KeptResults<BakeInput, std::shared_ptr<const NavMesh::Packed>> kept{16};
    std::unique_ptr<BakeUnderWay> ahead;
    std::uint64_t reused = 0;
    std::uint64_t tookAhead = 0;
};
BakeStore& Store() {
    static BakeStore store;
    return store;
}

}  // namespace

std::unique_ptr<NavMesh> NavMesh::Bake(const NavGeometry& geometry, const NavBakeSettings& s, std::string* error) {
    const std::shared_ptr<const Packed> tile = Pack(geometry, s, error);
    return tile ? Load(*tile, s, error) : nullptr;
}

std::unique_ptr<NavMesh> NavMesh::BakeOrReuse(const NavGeometry& geometry, const NavBakeSettings& s,
                                              std::string* error) {
    BakeStore& store = Store();
    std::shared_ptr<const Packed> tile;
    if (store.ahead && SameInput(store.ahead->input, geometry, s)) {
        tile = store.ahead->tile.get();
        if (!tile) SetError(error, *store.ahead->error);
        store.ahead.reset();
        ++store.tookAhead;
    } else {
        if (const auto* kept = store.kept.Find([&](const BakeInput& k) { return SameInput(k, geometry, s); })) {
            ++store.reused;
            return Load(**kept, s, error);
        }
        tile = Pack(geometry, s, error);
    }
    if (!tile) return nullptr;
    store.kept.Keep({geometry.vertices, geometry.triangles, s}, tile);
    return Load(*tile, s, error);
}

void NavMesh::BakeAhead(const NavGeometry& geometry, const NavBakeSettings& s) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    (void)geometry;
    (void)s;
#else
    BakeStore& store = Store();
    if (store.ahead && SameInput(store.ahead->input, geometry, s)) return;
    if (store.kept.Find([&](const BakeInput& k) { return SameInput(k, geometry, s); })) return;
    // An older guess nobody took is let go; its thread finishes first (the future's end waits for it).
    store.ahead = std::make_unique<BakeUnderWay>();
    BakeUnderWay& b = *store.ahead;
    b.input = {geometry.vertices, geometry.triangles, s};
    try {
        b.tile = std::async(std::launch::async, [g = geometry, s, error = b.error] { return Pack(g, s, error.get()); });
    } catch (const std::system_error&) {
        store.ahead.reset();  // no thread to be had: the bake happens when it is asked for
    }
#endif
}

std::uint64_t NavMesh::bakesAhead() { return Store().tookAhead; }

void NavMesh::ForgetBakes() {
    BakeStore& store = Store();
    store.ahead.reset();  // waits for a bake under way
    store.kept.Clear();
}

std::uint64_t NavMesh::reusedBakes() { return Store().reused; }

std::unique_ptr<NavMesh> NavMesh::Load(const Packed& tile, const NavBakeSettings& s, std::string* error) {
    const int size = static_cast<int>(tile.bytes.size());
    auto* data = static_cast<unsigned char*>(dtAlloc(tile.bytes.size(), DT_ALLOC_PERM));
    if (!data) {
        SetError(error, "out of memory for the navigation tile");
        return nullptr;
    }
    std::memcpy(data, tile.bytes.data(), tile.bytes.size());
    std::unique_ptr<NavMesh> out(new NavMesh());
    Impl& m = *out->impl_;
    m.mesh = dtAllocNavMesh();
    if (!m.mesh || dtStatusFailed(m.mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        SetError(error, "loading the navigation tile failed");
        return nullptr;
    }
    m.query = dtAllocNavMeshQuery();
    if (!m.query || dtStatusFailed(m.query->init(m.mesh, detail::kQueryNodes))) {
        SetError(error, "preparing navigation queries failed");
        return nullptr;
    }
    m.polygons = tile.polygons;
    m.filter.setIncludeFlags(detail::kWalkFlag);
    m.filter.setExcludeFlags(0);
    out->settings_ = s;
    out->boundsMin_ = tile.boundsMin;
    out->boundsMax_ = tile.boundsMax;
    return out;
}

std::shared_ptr<const NavMesh::Packed> NavMesh::Pack(const NavGeometry& geometry, const NavBakeSettings& s,
                                                     std::string* error) {
    if (geometry.empty()) {
        SetError(error, "no walkable geometry to bake");
        return nullptr;
    }
    if (!(s.cellSize > 0.0f) || !(s.cellHeight > 0.0f) || !(s.agentHeight > 0.0f) || s.agentRadius < 0.0f) {
        SetError(error, "bake settings need a positive cell size, cell height and agent height");
        return nullptr;
    }
    const float* verts = geometry.vertices.data();
    const int nverts = static_cast<int>(geometry.vertices.size() / 3);
    const int* tris = geometry.triangles.data();
    const int ntris = geometry.triangleCount();
    for (int i = 0; i < ntris * 3; ++i) {
        if (tris[i] < 0 || tris[i] >= nverts) {
            SetError(error,
                     "triangle " + std::to_string(i / 3) + " names vertex " + std::to_string(tris[i]) + " of " +
                         std::to_string(nverts));
            return nullptr;
        }
    }

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs - 1e-4f));
    cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / cfg.cs);
    cfg.maxSimplificationError = s.maxSimplificationError;
    cfg.minRegionArea = static_cast<int>(s.regionMinSize);
    cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize);
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0.0f : cfg.cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
    rcCalcBounds(verts, nverts, cfg.bmin, cfg.bmax);
    // Room above the highest surface for the agents standing on it.
    cfg.bmax[1] += s.agentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (cfg.width <= 0 || cfg.height <= 0) {
        SetError(error, "walkable geometry has no horizontal extent");
        return nullptr;
    }

    rcContext ctx(false);
    RecastScratch r;
    r.solid = rcAllocHeightfield();
    if (!r.solid || !rcCreateHeightfield(&ctx, *r.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        SetError(error, "out of memory for the voxel grid");
        return nullptr;
    }
    // A face turned down at the very bottom of the geometry (a floor box's underside) is no ceiling over
    // anything and never walkable: its spans are dropped by the filters whatever they are, so it is not
    // rasterised. Its corners still count for the bounds, which keeps the voxel grid where it was.
    std::vector<int> kept;
    kept.reserve(static_cast<std::size_t>(ntris) * 3);
    for (int t = 0; t < ntris; ++t) {
        const float* a = verts + tris[t * 3] * 3;
        const float* b = verts + tris[t * 3 + 1] * 3;
        const float* c = verts + tris[t * 3 + 2] * 3;
        const bool atBottom = a[1] == cfg.bmin[1] && b[1] == cfg.bmin[1] && c[1] == cfg.bmin[1];
        // The normal's height as the walkable test works it out (counter-clockwise from above is up).
        const float ny = (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]);
        if (atBottom && ny < 0.0f) continue;
        kept.insert(kept.end(), {tris[t * 3], tris[t * 3 + 1], tris[t * 3 + 2]});
    }
    const int nkept = static_cast<int>(kept.size() / 3);
    std::vector<unsigned char> areas(static_cast<std::size_t>(nkept), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, kept.data(), nkept, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nverts, kept.data(), areas.data(), nkept, *r.solid, cfg.walkableClimb)) {
        SetError(error, "rasterising the walkable geometry failed");
        return nullptr;
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *r.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *r.solid);

    r.chf = rcAllocCompactHeightfield();
    if (!r.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *r.solid, *r.chf)) {
        SetError(error, "building the compact heightfield failed");
        return nullptr;
    }
    rcFreeHeightField(r.solid);
    r.solid = nullptr;
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *r.chf) || !rcBuildDistanceField(&ctx, *r.chf) ||
        !rcBuildRegions(&ctx, *r.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        SetError(error, "building the walkable regions failed");
        return nullptr;
    }
    r.cset = rcAllocContourSet();
    if (!r.cset || !rcBuildContours(&ctx, *r.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *r.cset)) {
        SetError(error, "tracing the walkable contours failed");
        return nullptr;
    }
    if (r.cset->nconts == 0) {
        SetError(error, "nothing walkable: no surface is wide and flat enough for the agents");
        return nullptr;
    }
    r.pmesh = rcAllocPolyMesh();
    if (!r.pmesh || !rcBuildPolyMesh(&ctx, *r.cset, cfg.maxVertsPerPoly, *r.pmesh)) {
        SetError(error, "building the polygon mesh failed");
        return nullptr;
    }
    r.dmesh = rcAllocPolyMeshDetail();
    if (!r.dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *r.pmesh, *r.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *r.dmesh)) {
        SetError(error, "building the height detail failed");
        return nullptr;
    }
    if (r.pmesh->nverts >= 0xffff) {
        SetError(error,
                 "the level is too large for one navigation tile (" + std::to_string(r.pmesh->nverts) + " vertices)");
        return nullptr;
    }
    for (int i = 0; i < r.pmesh->npolys; ++i) {
        if (r.pmesh->areas[i] == RC_WALKABLE_AREA) r.pmesh->flags[i] = detail::kWalkFlag;
    }

    dtNavMeshCreateParams p{};
    p.verts = r.pmesh->verts;
    p.vertCount = r.pmesh->nverts;
    p.polys = r.pmesh->polys;
    p.polyAreas = r.pmesh->areas;
    p.polyFlags = r.pmesh->flags;
    p.polyCount = r.pmesh->npolys;
    p.nvp = r.pmesh->nvp;
    p.detailMeshes = r.dmesh->meshes;
    p.detailVerts = r.dmesh->verts;
    p.detailVertsCount = r.dmesh->nverts;
    p.detailTris = r.dmesh->tris;
    p.detailTriCount = r.dmesh->ntris;
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentMaxClimb;
    std::memcpy(p.bmin, r.pmesh->bmin, sizeof(p.bmin));
    std::memcpy(p.bmax, r.pmesh->bmax, sizeof(p.bmax));
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&p, &data, &dataSize)) {
        SetError(error, "packing the navigation tile failed");
        return nullptr;
    }
    auto tile = std::make_shared<Packed>();
    tile->bytes.assign(data, data + dataSize);
    dtFree(data);
    tile->polygons = r.pmesh->npolys;
    tile->boundsMin = Vec3(p.bmin[0], p.bmin[1], p.bmin[2]);
    tile->boundsMax = Vec3(p.bmax[0], p.bmax[1], p.bmax[2]);
    return tile;
}

int NavMesh::polygonCount() const { return impl_->polygons; }

bool NavMesh::ClosestPoint(Vec3 point, Vec3 halfExtents, Vec3& out) const {
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(impl_->query->findNearestPoly(&point.x, &halfExtents.x, &impl_->filter, &ref, nearest)) || !ref)
        return false;
    out = Vec3(nearest[0], nearest[1], nearest[2]);
    return true;
}

float NavMesh::PathLength(Vec3 from, Vec3 to) const {
    Impl& m = *impl_;
    const float ext[3] = {2.0f, 4.0f, 2.0f};
    dtPolyRef a = 0, b = 0;
    float pa[3], pb[3];
    if (dtStatusFailed(m.query->findNearestPoly(&from.x, ext, &m.filter, &a, pa)) || !a) return -1.0f;
    if (dtStatusFailed(m.query->findNearestPoly(&to.x, ext, &m.filter, &b, pb)) || !b) return -1.0f;
    std::vector<dtPolyRef> path(detail::kMaxPath);
    int npath = 0;
    if (dtStatusFailed(m.query->findPath(a, b, pa, pb, &m.filter, path.data(), &npath, detail::kMaxPath)) || npath == 0)
        return -1.0f;
    if (path[static_cast<std::size_t>(npath - 1)] != b) return -1.0f;  // only part of the way
    std::vector<float> straight(detail::kMaxPath * 3);
    int nstraight = 0;
    if (dtStatusFailed(m.query->findStraightPath(pa, pb, path.data(), npath, straight.data(), nullptr, nullptr,
                                                 &nstraight, detail::kMaxPath, 0)))
        return -1.0f;
    return detail::PolylineLength(straight.data(), nstraight);
}

// ---------------------------------------------------------------------------------------------
// The crowd

namespace {

constexpr int kAvoidanceLow = 0;
constexpr int kAvoidanceMedium = 1;
constexpr int kAvoidanceHigh = 2;

// Targets closer than this (squared) are the same point.
constexpr float kSameTarget2 = 0.01f * 0.01f;
// How much an off-mesh destination's offset to its closest mesh point may change in one move and
// still count as sliding along the same edge (squared).
constexpr float kSnapDrift2 = 0.05f * 0.05f;
// A corridor end this near its destination (squared, sideways) reached it.
constexpr float kReached2 = 1e-4f;

// An agent at rest: moved, and went and wanted to go, slower than this (units a second) for
// kRestSteps updates in a row, as the pose counts standing. Agents arrived in formation shuffle
// around their points at a few hundredths. One held up by the others, still pressing on, is not at
// rest: the ones it presses against give way only while they are stepped.
constexpr float kRestSpeed = 0.1f;
constexpr int kRestSteps = 15;

bool Pending(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
        state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace

struct NavCrowd::Impl {
    struct Slot {
        bool used = false;
        bool halted = false;  // braking for the stopping distance
        bool atGoal = false;  // reached its target point
        bool settled = false;  // stands against others that reached the same point
        float before[3] = {0, 0, 0};  // position before the last update
        bool hasWanted = false;  // a target that arrived while a path search was running
        NavAgentParams params;
        Vec3 wanted{0.0f};
        // From the last destination to the mesh point the agent heads for instead (0 on the mesh).
        float snapX = 0.0f, snapZ = 0.0f;
        int restSteps = 0;  // updates in a row at rest, up to kRestSteps
        bool asleep = false;  // not stepped in the last update
        bool unseen = false;  // and out of its neighbour grid too
    };

    // Which agents sleep: a coarse grid over the mesh marks the cells of the moving agents, and of
    // all the awake ones; an agent at rest with no moving one in its own or the eight cells around
    // it sleeps, and a sleeper with no awake one there either is left out of the neighbour grid. A
    // cell is wider than any agent's neighbour range and a step's walk together, so a moving agent
    // never reaches a sleeping one's range unseen, nor an awake one a sleeper it does not see.
    static constexpr std::uint8_t kMoving = 1, kAwake = 2;
    struct SleepMap {
        float x0 = 0.0f, z0 = 0.0f, inv = 1.0f;
        int width = 1, depth = 1;
        std::vector<std::uint8_t> cells;
        std::vector<int> marked;  // cells marked this update, to clear them after it

        void Init(Vec3 boundsMin, Vec3 boundsMax, float cell, int capacity) {
            const float w = std::max(0.0f, boundsMax.x - boundsMin.x), d = std::max(0.0f, boundsMax.z - boundsMin.z);
            // A very long level gets wider cells rather than a large map.
            constexpr float kMaxCells = 1 << 20;
            cell = std::max(cell, std::sqrt((w + cell) * (d + cell) / kMaxCells));
            x0 = boundsMin.x;
            z0 = boundsMin.z;
            inv = 1.0f / cell;
            width = static_cast<int>(w * inv) + 1;
            depth = static_cast<int>(d * inv) + 1;
            cells.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(depth), 0);
            marked.reserve(9 * static_cast<std::size_t>(capacity));
        }
        // Outside the mesh's bounds a point counts in the nearest edge cell: never farther from another.
        // (Truncation is the floor of what is left after the clamp, without a call to the library's.)
        static int Index(float f, int n) {
            if (!(f > 0.0f)) return 0;
            return f >= static_cast<float>(n - 1) ? n - 1 : static_cast<int>(f);
        }
        void Cell(const float* p, int& x, int& z) const {
            x = Index((p[0] - x0) * inv, width);
            z = Index((p[2] - z0) * inv, depth);
        }
        // Marks the agent's cell and the eight around it, so that Near looks at one cell only.
        void Mark(const float* p, std::uint8_t what) {
            int x, z;
            Cell(p, x, z);
            for (int zz = std::max(0, z - 1); zz <= std::min(depth - 1, z + 1); ++zz)
                for (int xx = std::max(0, x - 1); xx <= std::min(width - 1, x + 1); ++xx) {
                    const int i = zz * width + xx;
                    std::uint8_t& c = cells[static_cast<std::size_t>(i)];
                    if (c == 0) marked.push_back(i);
                    c |= what;
                }
        }
        // A mark in the point's own cell or the eight around it.
        bool Near(const float* p, std::uint8_t what) const {
            int x, z;
            Cell(p, x, z);
            return (cells[static_cast<std::size_t>(z * width + x)] & what) != 0;
        }
        void Clear() {
            for (int i : marked) cells[static_cast<std::size_t>(i)] = 0;
            marked.clear();
        }
    };

    const NavMesh::Impl* mesh = nullptr;
    dtCrowd* crowd = nullptr;
    dtNavMeshQuery* query = nullptr;  // ours: corridor moves, placement, remaining distance
    dtQueryFilter filter;
    std::vector<Slot> slots;
    std::vector<int> waiting;  // slots with a wanted target
    mutable std::vector<float> straight;
    std::vector<dtPolyRef> pathScratch;
    SleepMap sleepMap;

    ~Impl() {
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
    }

    // The corridor's end, moved without a search, becomes the agent's target, with its offset from
    // the destination (0 unless the destination lies off the mesh).
    static void AcceptCorridorEnd(dtCrowdAgent& ag, Slot& s, Vec3 destination) {
        dtVcopy(ag.targetPos, ag.corridor.getTarget());
        ag.targetRef = ag.corridor.getLastPoly();
        const float ox = ag.targetPos[0] - destination.x, oz = ag.targetPos[2] - destination.z;
        const bool reached = ox * ox + oz * oz < kReached2;
        s.snapX = reached ? 0.0f : ox;
        s.snapZ = reached ? 0.0f : oz;
    }

    // The mesh's closest point to a destination, searched as far sideways as the crowd reaches.
    bool NearestOnMesh(Vec3 target, float reach, dtPolyRef& ref, float* nearest) const {
        reach = std::max(2.0f, reach);
        const float ext[3] = {reach, 4.0f, reach};
        ref = 0;
        return dtStatusSucceed(query->findNearestPoly(&target.x, ext, &filter, &ref, nearest)) && ref;
    }

    // The widest neighbour range of an agent up to the crowd's largest radius (ToDetour's).
    static float LargestRange(const NavCrowdSettings& s) {
        const float r = std::max(0.0f, s.maxAgentRadius);
        return std::max(r * s.neighbourRangeFactor, 2.0f * r + 0.2f);
    }

    // Before an update, once the moving agents' cells are marked (both ways) at their positions in
    // `before`: agents at rest with no moving agent near sleep through it. DetourCrowd steps only
    // walking agents but keeps every active agent in its neighbour grid, so a sleeper that an awake
    // agent may meet is marked as not walking for the update: the others see it and keep apart from
    // it. One that no awake agent can meet is not even active for it, so the crowd does not look at
    // it at all. (An agent at rest is walking: the rest count stops at anything else.) Returns the
    // sleepers.
    int FallAsleep(int capacity) {
        int n = 0;
        for (int i = 0; i < capacity; ++i) {
            Slot& s = slots[static_cast<std::size_t>(i)];
            s.asleep = s.unseen = false;
            if (!s.used || s.restSteps < kRestSteps) continue;
            if (sleepMap.Near(s.before, kMoving)) {
                sleepMap.Mark(s.before, kAwake);
                continue;
            }
            s.asleep = true;
            ++n;
        }
        for (int i = 0; n > 0 && i < capacity; ++i) {
            Slot& s = slots[static_cast<std::size_t>(i)];
            if (!s.asleep) continue;
            dtCrowdAgent* ag = crowd->getEditableAgent(i);
            s.unseen = !sleepMap.Near(s.before, kAwake);
            if (s.unseen)
                ag->active = false;
            else
                ag->state = DT_CROWDAGENT_STATE_INVALID;
        }
        sleepMap.Clear();
        return n;
    }

    // After an update: the sleepers walk again, and the others' rest counts. Only an agent with
    // nothing left to plan rests: its target reached or standing without one, no search under way
    // or waiting, a whole path.
    void CountRest(int capacity, float dt) {
        const float still = kRestSpeed * dt;
        for (int i = 0; i < capacity; ++i) {
            Slot& s = slots[static_cast<std::size_t>(i)];
            if (!s.used) continue;
            if (s.asleep) {
                dtCrowdAgent* ag = crowd->getEditableAgent(i);
                if (s.unseen)
                    ag->active = true;
                else
                    ag->state = DT_CROWDAGENT_STATE_WALKING;
                continue;
            }
            const dtCrowdAgent* ag = crowd->getAgent(i);
            const bool settledTarget = (ag->targetState == DT_CROWDAGENT_TARGET_VALID && !ag->partial) ||
                ag->targetState == DT_CROWDAGENT_TARGET_NONE;
            const bool rests = ag->state == DT_CROWDAGENT_STATE_WALKING && settledTarget && !s.hasWanted &&
                dtVdistSqr(ag->npos, s.before) < still * still && dtVlenSqr(ag->vel) < kRestSpeed * kRestSpeed &&
                dtVlenSqr(ag->dvel) < kRestSpeed * kRestSpeed;
            s.restSteps = rests ? std::min(s.restSteps + 1, kRestSteps) : 0;
        }
    }

    dtCrowdAgentParams ToDetour(const NavAgentParams& p, bool halted, const NavCrowdSettings& s) const {
        dtCrowdAgentParams ap{};
        ap.radius = std::max(0.0f, p.radius);
        ap.height = std::max(0.01f, p.height);
        ap.maxAcceleration = std::max(0.0f, p.acceleration);
        ap.maxSpeed = halted ? 0.0f : std::max(0.0f, p.speed);
        // Neighbours must at least be seen before they touch, whatever their size. The range also
        // bounds separation, and the neighbour grid's cost grows with its square.
        ap.collisionQueryRange = std::max(ap.radius * s.neighbourRangeFactor, ap.radius + s.maxAgentRadius + 0.2f);
        ap.pathOptimizationRange = std::max(ap.radius * 30.0f, 1.0f);
        ap.separationWeight = s.separationWeight;
        unsigned char flags = 0;
        if (s.anticipateTurns) flags |= DT_CROWD_ANTICIPATE_TURNS;
        if (s.separationWeight > 0.0f) flags |= DT_CROWD_SEPARATION;
        if (s.optimizeVisibility) flags |= DT_CROWD_OPTIMIZE_VIS;
        if (s.optimizeTopology) flags |= DT_CROWD_OPTIMIZE_TOPO;
        switch (s.avoidance) {
        case NavAvoidance::Separation:
            break;
        case NavAvoidance::Low:
            flags |= DT_CROWD_OBSTACLE_AVOIDANCE;
            ap.obstacleAvoidanceType = kAvoidanceLow;
            break;
        case NavAvoidance::Medium:
            flags |= DT_CROWD_OBSTACLE_AVOIDANCE;
            ap.obstacleAvoidanceType = kAvoidanceMedium;
            break;
        case NavAvoidance::High:
            flags |= DT_CROWD_OBSTACLE_AVOIDANCE;
            ap.obstacleAvoidanceType = kAvoidanceHigh;
            break;
        }
        ap.updateFlags = flags;
        ap.queryFilterType = 0;
        return ap;
    }
};

namespace {

// A DetourCrowd of `capacity` agents with our filter and the sampled avoidance qualities, from cheap
// to good (adaptive sampling: divisions, rings, depth); nullptr when out of memory.
dtCrowd* MakeDetourCrowd(int capacity, float maxAgentRadius, dtNavMesh* mesh, const dtQueryFilter& filter) {
    dtCrowd* crowd = dtAllocCrowd();
    if (!crowd || !crowd->init(capacity, maxAgentRadius, mesh)) {
        dtFreeCrowd(crowd);
        return nullptr;
    }
    *crowd->getEditableFilter(0) = filter;
    dtObstacleAvoidanceParams op = *crowd->getObstacleAvoidanceParams(0);
    op.velBias = 0.5f;
    op.adaptiveDivs = 5;
    op.adaptiveRings = 2;
    op.adaptiveDepth = 1;
    crowd->setObstacleAvoidanceParams(kAvoidanceLow, &op);
    op.adaptiveDivs = 5;
    op.adaptiveRings = 2;
    op.adaptiveDepth = 2;
    crowd->setObstacleAvoidanceParams(kAvoidanceMedium, &op);
    op.adaptiveDivs = 7;
    op.adaptiveRings = 3;
    op.adaptiveDepth = 3;
    crowd->setObstacleAvoidanceParams(kAvoidanceHigh, &op);
    return crowd;
}

// Everything an agent carries from one update to the next, from one crowd into the same slot of
// another (where it was just added with the same parameters).
void MoveAgentState(const dtCrowdAgent& from, dtCrowdAgent& to) {
    to.state = from.state;
    to.partial = from.partial;
    to.corridor.reset(from.corridor.getFirstPoly(), from.corridor.getPos());
    if (from.corridor.getPathCount() > 0)
        to.corridor.setCorridor(from.corridor.getTarget(), from.corridor.getPath(), from.corridor.getPathCount());
    // Plain arrays and counts only (no pointers), but the library forbids copying it.
    std::memcpy(static_cast<void*>(&to.boundary), static_cast<const void*>(&from.boundary), sizeof(dtLocalBoundary));
    to.topologyOptTime = from.topologyOptTime;
    std::copy_n(from.neis, DT_CROWDAGENT_MAX_NEIGHBOURS, to.neis);
    to.nneis = from.nneis;
    to.desiredSpeed = from.desiredSpeed;
    dtVcopy(to.npos, from.npos);
    dtVcopy(to.disp, from.disp);
    dtVcopy(to.dvel, from.dvel);
    dtVcopy(to.nvel, from.nvel);
    dtVcopy(to.vel, from.vel);
    std::copy_n(from.cornerVerts, DT_CROWDAGENT_MAX_CORNERS * 3, to.cornerVerts);
    std::copy_n(from.cornerFlags, DT_CROWDAGENT_MAX_CORNERS, to.cornerFlags);
    std::copy_n(from.cornerPolys, DT_CROWDAGENT_MAX_CORNERS, to.cornerPolys);
    to.ncorners = from.ncorners;
    to.targetState = from.targetState;
    to.targetRef = from.targetRef;
    dtVcopy(to.targetPos, from.targetPos);
    to.targetPathqRef = DT_PATHQ_INVALID;
    to.targetReplan = from.targetReplan;
    to.targetReplanTime = from.targetReplanTime;
    // A search under way lived in the old crowd's queue: the same search is queued again.
    if (from.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH)
        to.targetState = DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE;
}

}  // namespace

NavCrowd::NavCrowd(const NavMesh& mesh, const NavCrowdSettings& settings)
    : impl_(std::make_unique<Impl>()), settings_(settings) {
    Impl& c = *impl_;
    settings_.capacity = std::max(1, settings_.capacity);
    c.mesh = &mesh.impl();
    c.filter.setIncludeFlags(detail::kWalkFlag);
    c.filter.setExcludeFlags(0);
    c.crowd = MakeDetourCrowd(settings_.capacity, settings_.maxAgentRadius, c.mesh->mesh, c.filter);
    c.query = dtAllocNavMeshQuery();
    if (!c.crowd || !c.query || dtStatusFailed(c.query->init(c.mesh->mesh, detail::kQueryNodes))) {
        throw std::runtime_error("navigation crowd: out of memory for " + std::to_string(settings_.capacity) +
                                 " agents");
    }
    c.slots.resize(static_cast<std::size_t>(settings_.capacity));
    c.waiting.reserve(static_cast<std::size_t>(settings_.capacity));
    c.sleepMap.Init(mesh.boundsMin(), mesh.boundsMax(), Impl::LargestRange(settings_) + 1.0f, settings_.capacity);
    c.straight.resize(detail::kMaxPath * 3);
    c.pathScratch.resize(detail::kMaxPath);
}

NavCrowd::~NavCrowd() = default;

void NavCrowd::Grow(int capacity) {
    Impl& c = *impl_;
    const int old = settings_.capacity;
    dtCrowd* bigger = MakeDetourCrowd(capacity, settings_.maxAgentRadius, c.mesh->mesh, c.filter);
    if (!bigger)
        throw std::runtime_error("navigation crowd: out of memory for " + std::to_string(capacity) + " agents");
    // Slot for slot: DetourCrowd fills the lowest free slot, so every old slot is taken in order (a
    // free one by a stand-in, removed again) and each agent keeps its index, its neighbours' indices
    // and its place in the crowd's order.
    const dtCrowdAgentParams standIn = c.ToDetour(NavAgentParams{}, false, settings_);
    for (int i = 0; i < old; ++i) {
        const dtCrowdAgent* from = c.crowd->getAgent(i);
        const int slot = bigger->addAgent(from->npos, from->active ? &from->params : &standIn);
        PHX_ASSERT(slot == i);
        if (from->active) MoveAgentState(*from, *bigger->getEditableAgent(slot));
    }
    for (int i = 0; i < old; ++i)
        if (!c.crowd->getAgent(i)->active) bigger->removeAgent(i);
    dtFreeCrowd(c.crowd);
    c.crowd = bigger;
    settings_.capacity = capacity;
    c.slots.resize(static_cast<std::size_t>(capacity));
    c.waiting.reserve(static_cast<std::size_t>(capacity));
    c.sleepMap.marked.reserve(9 * static_cast<std::size_t>(capacity));
}

int NavCrowd::Add(Vec3 position, const NavAgentParams& params, Vec3 searchExtents) {
    Impl& c = *impl_;
    if (count_ >= settings_.capacity) Grow(2 * settings_.capacity);
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(c.query->findNearestPoly(&position.x, &searchExtents.x, &c.filter, &ref, nearest)) || !ref)
        return -1;
    const dtCrowdAgentParams ap = c.ToDetour(params, false, settings_);
    const int slot = c.crowd->addAgent(nearest, &ap);
    if (slot < 0) return -1;
    Impl::Slot& s = c.slots[static_cast<std::size_t>(slot)];
    s = Impl::Slot{};
    s.used = true;
    s.params = params;
    ++count_;
    return slot;
}

void NavCrowd::Validate() const {
    const Impl& c = *impl_;
    PHX_CHECK(c.slots.size() == static_cast<std::size_t>(settings_.capacity), "navigation crowd slots",
              "the slot table is not the crowd's capacity");
    int used = 0;
    for (int i = 0; i < settings_.capacity; ++i) {
        const bool inUse = c.slots[static_cast<std::size_t>(i)].used;
        used += inUse;
        PHX_CHECK(inUse == (c.crowd->getAgent(i)->active != 0), "navigation crowd slots",
                  "a slot in use without its crowd agent, or a crowd agent without its slot");
    }
    PHX_CHECK(used == count_, "navigation crowd slots", "the count is not the slots in use");
    for (int w : c.waiting) PHX_CHECK(Valid(w), "navigation crowd slots", "a slot waiting for a target is not in use");
}

bool NavCrowd::Valid(int slot) const {
    return slot >= 0 && slot < settings_.capacity && impl_->slots[static_cast<std::size_t>(slot)].used;
}

void NavCrowd::Remove(int slot) {
    if (!Valid(slot)) return;
    Impl& c = *impl_;
    c.crowd->removeAgent(slot);
    c.slots[static_cast<std::size_t>(slot)] = Impl::Slot{};
    auto it = std::find(c.waiting.begin(), c.waiting.end(), slot);
    if (it != c.waiting.end()) c.waiting.erase(it);
    --count_;
}

void NavCrowd::SetParams(int slot, const NavAgentParams& params) {
    if (!Valid(slot)) return;
    Impl& c = *impl_;
    Impl::Slot& s = c.slots[static_cast<std::size_t>(slot)];
    s.params = params;
    s.restSteps = 0;
    const dtCrowdAgentParams ap = c.ToDetour(params, s.halted || s.settled, settings_);
    c.crowd->updateAgentParameters(slot, &ap);
}

void NavCrowd::SetHalted(int slot, bool halted) {
    if (!Valid(slot)) return;
    Impl::Slot& s = impl_->slots[static_cast<std::size_t>(slot)];
    if (s.halted == halted) return;
    s.halted = halted;
    SetParams(slot, s.params);
}

void NavCrowd::Prefetch(int slot) const {
    if (slot < 0 || slot >= settings_.capacity) return;  // a hint: whether it is in use is not read
    const dtCrowdAgent* ag = impl_->crowd->getAgent(slot);
    PrefetchLines(&impl_->slots[static_cast<std::size_t>(slot)], 1);
    PrefetchLines(&ag->corridor, 1);
    PrefetchLines(ag->npos, 1);
    PrefetchLines(&ag->params, 1);
    PrefetchLines(&ag->targetState, 1);
    PrefetchLines(ag->targetPos, 1);
}

bool NavCrowd::halted(int slot) const { return Valid(slot) && impl_->slots[static_cast<std::size_t>(slot)].halted; }

void NavCrowd::SetTarget(int slot, Vec3 target) {
    if (!Valid(slot)) return;
    Impl& c = *impl_;
    Impl::Slot& s = c.slots[static_cast<std::size_t>(slot)];
    dtCrowdAgent* ag = c.crowd->getEditableAgent(slot);
    // How far the destination moved since it gave the current target (which may be its closest
    // mesh point when it lies off the mesh).
    const float dx = ag->targetPos[0] - s.snapX - target.x, dz = ag->targetPos[2] - s.snapZ - target.z;
    const float moved2 = dx * dx + dz * dz;
    // At rest the same point again changes nothing: it may sleep on.
    if (s.restSteps >= kRestSteps && ag->targetState == DT_CROWDAGENT_TARGET_VALID && moved2 < kSameTarget2) return;
    s.restSteps = 0;
    if (s.atGoal || s.settled) {
        if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && moved2 < kSameTarget2) return;
        s.atGoal = false;
        if (s.settled) {
            s.settled = false;
            SetParams(slot, s.params);
        }
    }
    const float adjust2 = settings_.adjustDistance * settings_.adjustDistance;
    if (Pending(ag->targetState) && moved2 < adjust2) {
        // A search toward nearly this point is running; restarting it every step would starve it.
        // Catch up once it is done.
        if (!s.hasWanted) c.waiting.push_back(slot);
        s.hasWanted = true;
        s.wanted = target;
        return;
    }
    if (s.hasWanted) {
        s.hasWanted = false;
        auto it = std::find(c.waiting.begin(), c.waiting.end(), slot);
        if (it != c.waiting.end()) c.waiting.erase(it);
    }
    // The mesh point a path search would head for, once looked up.
    dtPolyRef ref = 0;
    float nearest[3];
    bool found = false;
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() > 0 && moved2 < adjust2) {
        // Still inside the corridor's last polygon (convex, so reachable): only the end point moves.
        const dtPolyRef last = ag->corridor.getLastPoly();
        float inside[3];
        bool over = false;
        if (dtStatusSucceed(c.query->closestPointOnPoly(last, &target.x, inside, &over)) && over) {
            const int npath = ag->corridor.getPathCount();
            std::copy_n(ag->corridor.getPath(), npath, c.pathScratch.data());
            ag->corridor.setCorridor(inside, c.pathScratch.data(), npath);
            dtVcopy(ag->targetPos, inside);
            ag->targetRef = last;
            s.snapX = s.snapZ = 0.0f;
            ++corridorMoves_;
            return;
        }
        // Otherwise slide the end of the corridor over the surface to the new point: no search.
        if (ag->corridor.moveTargetPosition(&target.x, c.query, &c.filter)) {
            const float* e = ag->corridor.getTarget();
            const float ox = e[0] - target.x, oz = e[2] - target.z;
            // Reached; or stopped short, the point off the mesh or something in the way. A
            // destination that was off the mesh last time and still stops the slide as far from it,
            // in the same direction, is sliding along the same edge: the stop is its closest point.
            if (ox * ox + oz * oz < kReached2 ||
                ((s.snapX != 0.0f || s.snapZ != 0.0f) &&
                 (ox - s.snapX) * (ox - s.snapX) + (oz - s.snapZ) * (oz - s.snapZ) < kSnapDrift2)) {
                Impl::AcceptCorridorEnd(*ag, s, target);
                ++corridorMoves_;
                return;
            }
            // Otherwise look the closest point up; a second slide usually reaches it (the first one
            // slides only as far as the polygons near its line).
            if (!c.NearestOnMesh(target, settings_.destinationReach, ref, nearest)) {
                c.crowd->resetMoveTarget(slot);  // nowhere on the mesh near it: stand
                return;
            }
            if (dtVdist2DSqr(ag->corridor.getTarget(), nearest) < 1e-2f ||
                (ag->corridor.moveTargetPosition(nearest, c.query, &c.filter) &&
                 dtVdist2DSqr(ag->corridor.getTarget(), nearest) < 1e-2f)) {
                Impl::AcceptCorridorEnd(*ag, s, target);
                ++corridorMoves_;
                return;
            }
            found = true;
        }
    }
    if (!found && !c.NearestOnMesh(target, settings_.destinationReach, ref, nearest)) {
        c.crowd->resetMoveTarget(slot);  // nowhere on the mesh near it: stand
        return;
    }
    s.snapX = nearest[0] - target.x;
    s.snapZ = nearest[2] - target.z;
    c.crowd->requestMoveTarget(slot, ref, nearest);
    ++pathRequests_;
}

void NavCrowd::ClearTarget(int slot) {
    if (!Valid(slot)) return;
    Impl& c = *impl_;
    Impl::Slot& s = c.slots[static_cast<std::size_t>(slot)];
    if (s.hasWanted) {
        s.hasWanted = false;
        auto it = std::find(c.waiting.begin(), c.waiting.end(), slot);
        if (it != c.waiting.end()) c.waiting.erase(it);
    }
    s.atGoal = false;
    s.restSteps = 0;
    if (s.settled) {
        s.settled = false;
        SetParams(slot, s.params);
    }
    c.crowd->resetMoveTarget(slot);
}

void NavCrowd::Update(float dt) {
    Impl& c = *impl_;
    // Targets that waited for a search: apply them now that the search is done.
    for (std::size_t i = 0; i < c.waiting.size();) {
        const int slot = c.waiting[i];
        const dtCrowdAgent* ag = c.crowd->getAgent(slot);
        Impl::Slot& s = c.slots[static_cast<std::size_t>(slot)];
        if (Pending(ag->targetState)) {
            ++i;
            continue;
        }
        s.hasWanted = false;
        c.waiting[i] = c.waiting.back();
        c.waiting.pop_back();
        SetTarget(slot, s.wanted);
    }
    const bool sleep = settings_.sleepAtRest;
    for (int i = 0; i < settings_.capacity; ++i) {
        Impl::Slot& s = c.slots[static_cast<std::size_t>(i)];
        if (!s.used) continue;
        const float* p = c.crowd->getAgent(i)->npos;
        dtVcopy(s.before, p);
        if (sleep && s.restSteps < kRestSteps) c.sleepMap.Mark(p, Impl::kMoving | Impl::kAwake);
    }
    sleeping_ = sleep ? c.FallAsleep(settings_.capacity) : 0;
    c.crowd->update(dt, nullptr);
    ++updates_;
    Settle(dt);  // leaves the sleepers be
    if (sleep) c.CountRest(settings_.capacity, dt);
}

void NavCrowd::Settle(float dt) {
    // Agents sent to one point cannot all stand on it; pressing on, they would squeeze into each
    // other. An agent that reached its point counts as arrived; one that is held up touching an
    // arrived agent with the same point arrives too and stands (speed 0), so the group settles
    // around the point and collision resolution keeps it apart. A new point makes it walk again.
    Impl& c = *impl_;
    for (int i = 0; i < settings_.capacity; ++i) {
        Impl::Slot& s = c.slots[static_cast<std::size_t>(i)];
        if (!s.used || s.settled || s.asleep) continue;
        const dtCrowdAgent* ag = c.crowd->getAgent(i);
        if (ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->partial) continue;
        if (!s.atGoal && dtVdist2DSqr(ag->npos, ag->targetPos) < ag->params.radius * ag->params.radius) s.atGoal = true;
        // Only an agent held up by the others settles; one still sliding around them fills the gaps.
        const float moved = std::sqrt(dtVdist2DSqr(ag->npos, s.before));
        if (moved > 0.5f * ag->params.maxSpeed * dt) continue;
        for (int k = 0; k < ag->nneis; ++k) {
            const int j = ag->neis[k].idx;
            const Impl::Slot& o = c.slots[static_cast<std::size_t>(j)];
            if (!(o.atGoal || o.settled)) continue;
            const dtCrowdAgent* nei = c.crowd->getAgent(j);
            const float touch = ag->params.radius + nei->params.radius + 0.05f;
            if (ag->neis[k].dist > touch * touch) break;  // sorted nearest first
            if (dtVdist2DSqr(ag->targetPos, nei->targetPos) >= kSameTarget2) continue;
            s.settled = true;
            SetParams(i, s.params);
            break;
        }
    }
}

Vec3 NavCrowd::Position(int slot) const {
    if (!Valid(slot)) return Vec3(0.0f);
    const float* p = impl_->crowd->getAgent(slot)->npos;
    return Vec3(p[0], p[1], p[2]);
}

Vec3 NavCrowd::Destination(int slot) const {
    if (!Valid(slot)) return Vec3(0.0f);
    const Impl::Slot& s = impl_->slots[static_cast<std::size_t>(slot)];
    if (s.hasWanted) return s.wanted;
    const float* p = impl_->crowd->getAgent(slot)->targetPos;
    return Vec3(p[0] - s.snapX, p[1], p[2] - s.snapZ);
}

Vec3 NavCrowd::CrowdVelocity(int slot) const {
    if (!Valid(slot)) return Vec3(0.0f);
    const float* v = impl_->crowd->getAgent(slot)->vel;
    return Vec3(v[0], v[1], v[2]);
}

Vec3 NavCrowd::DesiredVelocity(int slot) const {
    if (!Valid(slot)) return Vec3(0.0f);
    const float* v = impl_->crowd->getAgent(slot)->dvel;
    return Vec3(v[0], v[1], v[2]);
}

bool NavCrowd::HasPath(int slot) const {
    if (!Valid(slot)) return false;
    const dtCrowdAgent* ag = impl_->crowd->getAgent(slot);
    return ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() > 0;
}

bool NavCrowd::PartialPath(int slot) const { return HasPath(slot) && impl_->crowd->getAgent(slot)->partial; }

float NavCrowd::RemainingDistance(int slot, Vec3 destination) const {
    if (!Valid(slot)) return 0.0f;
    Impl& c = *impl_;
    const dtCrowdAgent* ag = c.crowd->getAgent(slot);
    const float* pos = ag->npos;
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->corridor.getPathCount() == 0)
        return glm::distance(Vec3(pos[0], pos[1], pos[2]), destination);
    // The path ends at the corridor's target, on the mesh; a destination that moved since the last
    // move (the corridor follows at the next one) counts where it is now, at the mesh's height.
    const float* target = ag->corridor.getTarget();
    float end[3] = {target[0], target[1], target[2]};
    if (!ag->partial) {
        const Impl::Slot& s = c.slots[static_cast<std::size_t>(slot)];
        end[0] = destination.x + s.snapX;
        end[2] = destination.z + s.snapZ;
    }
    const int n = ag->ncorners;
    if (n == 0) return dtVdist(pos, end);
    if (ag->cornerFlags[n - 1] & DT_STRAIGHTPATH_END) {
        // In sight: the corner list already ends at the destination.
        float sum = 0.0f;
        const float* prev = pos;
        for (int i = 0; i < n - 1; ++i) {
            sum += dtVdist(prev, &ag->cornerVerts[3 * i]);
            prev = &ag->cornerVerts[3 * i];
        }
        return sum + dtVdist(prev, end);
    }
    // Beyond the corners: string-pull the whole corridor.
    int count = 0;
    if (dtStatusFailed(c.query->findStraightPath(pos, end, ag->corridor.getPath(), ag->corridor.getPathCount(),
                                                 c.straight.data(), nullptr, nullptr, &count, detail::kMaxPath, 0)) ||
        count == 0)
        return dtVdist(pos, end);
    return detail::PolylineLength(c.straight.data(), count) + dtVdist(&c.straight[3 * (count - 1)], end);
}

}  // namespace phx
