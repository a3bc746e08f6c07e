#pragma once
// Picture files read and decoded ahead on worker threads while the game starts, so that
// the main thread only makes their textures when it loads them. Decoding the splash, the
// title's art and the play view's sprites one after another on the main thread took longer
// than everything else between the first frame and the title.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/screens/sprite.h"

namespace qz {

class PicturesAhead {
public:
    PicturesAhead() = default;
    PicturesAhead(const PicturesAhead&) = delete;
    PicturesAhead& operator=(const PicturesAhead&) = delete;
    // Waits for the workers.
    ~PicturesAhead() { Finish(); }

    // Starts decoding the files, in their order, on up to `workers` threads; a file already
    // asked for is not decoded again. Returns at once.
    void Decode(const std::vector<std::filesystem::path>& files, unsigned workers);

    // A loader that only notes the files it is asked for, to be decoded ahead, and loads
    // nothing.
    static SpriteLoader Noting(std::vector<std::filesystem::path>& files);

    // A loader that makes each sprite on the device from the pixels decoded ahead, waiting
    // for a file still being decoded, and reads a file it wasn't given itself. Each file's
    // pixels are handed out once and then forgotten. A refused picture is told to `refused`
    // (on the main thread, when its sprite is asked for). Main thread only.
    SpriteLoader Loader(vesk::gpu::Device* device, PictureRefused refused = {});

    // Whether none of the files is still being decoded: each was decoded, or never asked
    // for, or already taken.
    bool Ready(const std::vector<std::filesystem::path>& files) const;

    // Ends the decoding: the files no worker has begun are left undecoded (a file left so
    // loads as missing) and nothing more is decoded ahead; the call returns once every
    // worker has stopped. The game calls this before it unmounts its packs, which the
    // workers read from.
    void Finish();

    // Files decoded ahead and not yet taken.
    std::size_t Waiting() const { return pictures_.size(); }

    struct Picture {
        bool ok = false;
        int width = 0, height = 0;
        std::vector<std::uint8_t> pixels;
        bool opaque = false;  // no pixel is see-through (looked at on the worker, not the main thread)
        std::string refused;  // the sentence naming a file that is there and was refused
    };

private:
    std::map<std::filesystem::path, std::future<Picture>> pictures_;
    std::vector<std::future<void>> workers_;
    std::shared_ptr<std::atomic<bool>> finishing_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace qz
