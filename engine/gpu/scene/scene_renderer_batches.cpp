// The scene renderer's static batches: the batcher's output turned into device meshes kept
// per group, and the sun's shadow pass with the batches' shadows cached in their own map.
#include <algorithm>
#include <bit>

#include "engine/gpu/scene/scene_renderer.h"

namespace vesk {
namespace {

constexpr uint64_t kHashPrime = 0x100000001b3ull;

// Only opaque, flat-coloured meshes that are neither skinned nor dressed may be merged.
bool Eligible(const SceneItem& item, const std::vector<SceneMesh>& meshes) {
    if (item.transparent || item.meshIndex >= meshes.size()) return false;
    const SceneMesh& mesh = meshes[item.meshIndex];
    if (mesh.face || !mesh.vertices) return false;
    for (int at : {kSkinAt, kHairAt, kClothAt, kClothAt + 8}) {
        if (item.instance[at + 3] != 0.0f) return false;
    }
    return true;
}

}  // namespace

void SceneRenderer::UpdateStaticBatches() {
    std::vector<BatchInput> inputs;
    inputs.reserve(items.size());
    for (const SceneItem& item : items) {
        const float* m = item.instance.data();
        inputs.push_back({item.meshIndex, m, m + kTintAt, m + kExtraAt, item.visible, Eligible(item, meshes)});
    }
    std::vector<uint8_t> batched;
    BuildStaticBatches(batcher_, inputs, batchingMeshes, colourSwaps, batched);
    frameBatches_ = batcher_.batchList;

    std::unordered_map<uint64_t, CachedBatch> cache;
    for (StaticBatch* batch : frameBatches_) {
        const auto old = batchCache_.find(batch->groupKey);
        if (old != batchCache_.end() && !batch->rebuilt) {
            cache[batch->groupKey] = old->second;
            continue;
        }
        if (!batch->vertices.empty() && !batch->indices.empty()) {
            const uint64_t vertexBytes = batch->vertices.size() * sizeof(float) / 4 * 4;
            const uint64_t indexBytes = batch->indices.size() * sizeof(uint32_t) / 4 * 4;
            CachedBatch entry;
            entry.vertices = device_.CreateBuffer(gpu::BufferKind::Vertex, vertexBytes, batch->vertices.data(), false);
            entry.indices = device_.CreateBuffer(gpu::BufferKind::Index, indexBytes, batch->indices.data(), false);
            entry.indexCount = static_cast<uint32_t>(batch->indexCount);
            if (entry.vertices && entry.indices) cache[batch->groupKey] = entry;
        }
        stats_.batchUploads += 1;
        batch->vertices = {};
        batch->indices = {};
    }
    batchCache_ = std::move(cache);

    // A batch whose mesh could not be uploaded is not drawn, so its members stay in the
    // item list and are drawn one by one instead of vanishing.
    std::vector<SceneItem> kept;
    kept.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        if (batched[i] && batchCache_.contains(BatchGroupKey(inputs[i]))) {
            stats_.batchedItems += 1;
        } else {
            kept.push_back(items[i]);
        }
    }
    items = std::move(kept);
    std::erase_if(frameBatches_, [this](const StaticBatch* batch) { return !batchCache_.contains(batch->groupKey); });
    stats_.batches = static_cast<uint32_t>(frameBatches_.size());
}

uint64_t SceneRenderer::StaticShadowHash(const SceneView& v) const {
    uint64_t h = 0x14650fb0739d0383ull;
    for (float word : v.lightViewProj) {
        h ^= std::bit_cast<uint32_t>(word);
        h *= kHashPrime;
    }
    for (const StaticBatch* batch : frameBatches_) {
        if (batch->rebuilt) h ^= 0x9e3779b97f4a7c15ull;
        h ^= batch->groupKey;
        h *= kHashPrime;
    }
    h ^= stats_.batchUploads;
    return h * kHashPrime;
}

void SceneRenderer::DrawBatchShadows() {
    for (size_t i = 0; i < frameBatches_.size(); ++i) {
        const auto cached = batchCache_.find(frameBatches_[i]->groupKey);
        if (cached == batchCache_.end()) continue;
        device_.SetVertexBuffers(cached->second.vertices, kMeshVertexBytes, instanceBuffer_, kInstanceBytes);
        device_.SetIndexBuffer(cached->second.indices);
        device_.DrawIndexedInstanced(cached->second.indexCount, 1, static_cast<uint32_t>(items.size() + i), 0);
    }
}

void SceneRenderer::ShadowPass(const SceneView& v) {
    const bool cached = staticShadowMap && !frameBatches_.empty();
    if (cached) {
        const uint64_t hash = StaticShadowHash(v);
        if (!staticShadowValid_ || hash != staticShadowHash_) {
            device_.SetRenderTarget(nullptr, staticShadowMap);
            device_.ClearDepth(staticShadowMap, 1.0f);
            device_.SetViewport(shadowSize, shadowSize);
            device_.SetPipeline(pipelines.shadow);
            DrawBatchShadows();
            staticShadowHash_ = hash;
            staticShadowValid_ = true;
            stats_.shadowRebuilds += 1;
        }
        device_.SetRenderTarget(nullptr, nullptr);
        device_.CopyTexture(shadowMap, staticShadowMap);
        device_.SetRenderTarget(nullptr, shadowMap);
    } else {
        device_.SetRenderTarget(nullptr, shadowMap);
        device_.ClearDepth(shadowMap, 1.0f);
    }
    device_.SetViewport(shadowSize, shadowSize);
    device_.SetPipeline(pipelines.shadow);
    if (!cached) DrawBatchShadows();
    for (size_t start = 0; start < items.size() && !items[start].transparent;) {
        const uint32_t meshIndex = items[start].meshIndex;
        size_t end = start;
        while (end < items.size() && !items[end].transparent && items[end].meshIndex == meshIndex) ++end;
        const SceneMesh* mesh = meshIndex < meshes.size() ? &meshes[meshIndex] : nullptr;
        if (mesh && mesh->vertices && mesh->indices && !mesh->face) {
            device_.SetVertexBuffers(mesh->vertices, kMeshVertexBytes, instanceBuffer_, kInstanceBytes);
            device_.SetIndexBuffer(mesh->indices);
            device_.DrawIndexedInstanced(mesh->indexCount, static_cast<uint32_t>(end - start),
                                         static_cast<uint32_t>(start), 0);
        }
        start = end;
    }
    device_.SetRenderTarget(nullptr, nullptr);
}

}  // namespace vesk
