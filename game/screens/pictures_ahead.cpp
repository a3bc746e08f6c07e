/*
 * Decodes picture files on worker threads and hands the pixels to the main thread, one future per
 * path. Decode files the futures in pictures_ and starts workers that fulfil the matching
 * promises; Loader takes a future out, waits for it if need be and makes the sprite. Finish raises
 * a flag the workers share and waits for them.
 */
#include "game/screens/pictures_ahead.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "engine/foundation/signal_stack.h"

namespace qz {
namespace {

PicturesAhead::Picture DecodeFile(const std::filesystem::path& path) {
    PicturesAhead::Picture picture;
    // Kept for the main thread, which tells it when the sprite is asked for.
    picture.ok = DecodeArtFile(path, picture.width, picture.height, picture.pixels,
                               [&picture](const std::string& sentence) { picture.refused = sentence; });
    picture.opaque = picture.ok && AllOpaque(picture.pixels);
    return picture;
}

}  // namespace

void PicturesAhead::Finish() {
    // Raised before waiting, so workers run quickly through their remaining files instead of
    // decoding them.
    finishing_->store(true);
    for (std::future<void>& worker : workers_) worker.wait();
    workers_.clear();
}

void PicturesAhead::Decode(const std::vector<std::filesystem::path>& files, unsigned workers) {
    using Promises = std::vector<std::pair<std::filesystem::path, std::promise<Picture>>>;
    if (finishing_->load()) return;
    // Shared with the workers because they outlive this call. The list is complete before the
    // first one starts, so it never moves under them.
    auto promises = std::make_shared<Promises>();
    for (const std::filesystem::path& file : files) {
        // Also catches a path given twice in the same list, since the map is filled as the loop
        // goes.
        if (pictures_.count(file) != 0) continue;
        promises->emplace_back(file, std::promise<Picture>());
        pictures_[file] = promises->back().second.get_future();
    }
    // Keeps the upper bound of the clamp below at 1 or more.
    if (promises->empty()) return;
    // Worker n takes files n, n + count, n + 2 count...: the first files come first.
    const unsigned count = std::clamp<unsigned>(workers, 1, unsigned(promises->size()));
    for (unsigned n = 0; n < count; ++n) {
        workers_.push_back(std::async(std::launch::async, [promises, n, count, finishing = finishing_] {
            const vesk::SignalStack signalStack;
            // With 3 workers, worker 1 takes files 1, 4, 7 and so on; no two share an index, so no
            // lock is needed.
            for (std::size_t i = n; i < promises->size(); i += count) {
                auto& [file, promise] = (*promises)[i];
                // A skipped file still gets an empty Picture: a promise dropped without a value
                // would make get() throw in Loader.
                promise.set_value(finishing->load() ? Picture() : DecodeFile(file));
            }
        }));
    }
}

bool PicturesAhead::Ready(const std::vector<std::filesystem::path>& files) const {
    return std::all_of(files.begin(), files.end(), [this](const std::filesystem::path& file) {
        const auto it = pictures_.find(file);
        return it == pictures_.end() || it->second.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
}

SpriteLoader PicturesAhead::Noting(std::vector<std::filesystem::path>& files) {
    // Holds the caller's list by reference, so the list must outlive the loader.
    return [&files](const std::filesystem::path& path) {
        files.push_back(path);
        return Sprite();
    };
}

SpriteLoader PicturesAhead::Loader(vesk::gpu::Device* device, PictureRefused refused) {
    // Captures this object, which must therefore outlive the loader.
    return [this, device, refused](const std::filesystem::path& path) {
        Picture picture;
        auto it = pictures_.find(path);
        if (it == pictures_.end()) {
            picture = DecodeFile(path);
        } else {
            // get() blocks until the worker is done and works only once, hence the erase; asking
            // for the path again decodes the file here.
            picture = it->second.get();
            pictures_.erase(it);
        }
        if (!picture.refused.empty() && refused) refused(picture.refused);
        if (!picture.ok) return Sprite();
        return DeviceSprite(device, picture.width, picture.height, picture.pixels, picture.opaque);
    };
}

}  // namespace qz
