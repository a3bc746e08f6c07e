/*
 * Reads a SPIR-V module to find which kind of image it declares at each texture binding. One pass
 * over the instructions records types, pointers, variables and binding decorations by id; a second
 * step follows each variable through its pointer to the image type. Entries without a match aren't
 * written and keep the caller's value.
 */
#include "engine/gpu/vulkan/shader_reflection.h"

#include <cstring>
#include <unordered_map>
#include <vector>

namespace vesk::gpu {
namespace {

constexpr uint32_t kMagic = 0x07230203;
constexpr uint32_t kOpTypeInt = 21;
constexpr uint32_t kOpTypeFloat = 22;
constexpr uint32_t kOpTypeImage = 25;
constexpr uint32_t kOpTypePointer = 32;
constexpr uint32_t kOpVariable = 59;
constexpr uint32_t kOpDecorate = 71;
constexpr uint32_t kDecorationBinding = 33;
constexpr uint32_t kDim3D = 2;

}  // namespace

void ReflectImageKinds(const void* code, size_t bytes, ImageKind kinds[17]) {
    const size_t count = bytes / 4;
    // The header takes five words, so a module no longer than that has no instructions.
    if (!code || count <= 5) return;
    std::vector<uint32_t> words(count);
    // Copying the code allows word access whatever the alignment of the caller's buffer.
    std::memcpy(words.data(), code, count * 4);
    if (words[0] != kMagic) return;

    std::unordered_map<uint32_t, uint8_t> components;  // scalar type id -> component
    std::unordered_map<uint32_t, uint8_t> images;      // image type id -> kind
    std::unordered_map<uint32_t, uint32_t> pointees;   // pointer type id -> pointee type id
    std::unordered_map<uint32_t, uint32_t> bindings;   // id -> binding number
    std::vector<std::pair<uint32_t, uint32_t>> variables;  // (variable id, pointer type id)

    for (size_t at = 5; at < count;) {
        const uint32_t length = words[at] >> 16;
        const uint32_t opcode = words[at] & 0xFFFFu;
        // A zero length would loop forever, and one past the end would read outside the words.
        // What was gathered so far is still used.
        if (length == 0 || at + length > count) break;
        const uint32_t* w = &words[at];
        if (opcode == kOpTypeInt && length >= 4) {
            components[w[1]] = w[3] != 0 ? 2 : 1;
        } else if (opcode == kOpTypeFloat && length >= 3) {
            components[w[1]] = 0;
        } else if (opcode == kOpTypeImage && length >= 9) {
            const auto component = components.find(w[2]);
            // SPIR-V declares a type before its use, so the scalar is known by now; anything else,
            // such as void, counts as float.
            const uint8_t c = component == components.end() ? 0 : component->second;
            // 3D is tested before the array flag. A signed integer 2D array gives 2 + 3 x 1 = 5.
            const uint8_t shape = w[3] == kDim3D ? 2 : (w[5] != 0 ? 1 : 0);
            images[w[1]] = static_cast<uint8_t>(c + 3 * shape);
        } else if (opcode == kOpTypePointer && length >= 4) {
            pointees[w[1]] = w[3];
        } else if (opcode == kOpVariable && length >= 4) {
            variables.emplace_back(w[2], w[1]);
        } else if (opcode == kOpDecorate && length >= 4 && w[2] == kDecorationBinding) {
            bindings[w[1]] = w[3];
        }
        at += length;
    }
    for (const auto& [variable, pointer] : variables) {
        const auto binding = bindings.find(variable);
        if (binding == bindings.end() || binding->second < 16 || binding->second > 32) continue;
        const auto pointee = pointees.find(pointer);
        if (pointee == pointees.end()) continue;
        // Only a pointer straight to an image type matches; an array of images or a combined image
        // sampler is passed over.
        const auto image = images.find(pointee->second);
        if (image != images.end()) kinds[binding->second - 16] = image->second;
    }
}

}  // namespace vesk::gpu
