// Streaming a GET into a file while its bytes are hashed.
#include <cstdio>
#include <memory>
#include <system_error>

#include "engine/foundation/guarded_write.h"
#include "engine/update/http.h"
#include "engine/update/http_exchange.h"

namespace vesk {
namespace {

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool HttpDownloadToFile(std::string_view url, const std::filesystem::path& path, std::uint64_t largest,
                        crypto_hash_sha512_state& sha, const DownloadProgress& progress, std::uint64_t& written,
                        std::string& error, bool allowLocalHttp) {
    written = 0;
    std::uint64_t announced = 0;  // the reply's length once known
    std::unique_ptr<std::FILE, FileClose> file;
    bool opened = false;
    // Opens the target once the reply is known to be the file; false with the error set.
    const auto open = [&](ExchangeOutcome& outcome) {
        file.reset(OpenNewFile(path));
        opened = file != nullptr;
        if (!opened) outcome.error = "couldn't write " + path.string();
        return opened;
    };
    const auto fail = [](ExchangeOutcome& outcome, const char* text) {
        outcome.error = text;
        return false;
    };
    const ExchangeSink sink = [&](const char* data, std::size_t size, ExchangeOutcome& outcome) {
        if (outcome.status != 200) return fail(outcome, "");
        if (!file && !open(outcome)) return false;
        written += size;
        if (written > largest) return fail(outcome, "the download is bigger than it should be");
        crypto_hash_sha512_update(&sha, reinterpret_cast<const unsigned char*>(data), size);
        if (std::fwrite(data, 1, size, file.get()) != size) {
            return fail(outcome, "couldn't write the download (is the disk full?)");
        }
        announced = outcome.contentLength;
        if (progress && !progress(written, outcome.contentLength)) return fail(outcome, "cancelled");
        return true;
    };
    // The progress callable is also asked while nothing arrives, so a stalled download
    // can be cancelled at once rather than after the time-out.
    const std::function<bool()> keepGoing = [&] { return !progress || progress(written, announced); };
    ExchangeOutcome outcome = Exchange({"GET", url, {}, {}, 30, allowLocalHttp, nullptr, keepGoing}, sink);
    if (outcome.kind == HttpError::Stopped) {
        outcome.error = "cancelled";
    } else if (outcome.error.empty() && outcome.status != 200 && outcome.status != 0) {
        outcome.error = "the server said " + std::to_string(outcome.status);
    } else if (outcome.kind == HttpError::CutOff) {
        outcome.error = "the download was cut off" + outcome.error.substr(outcome.error.find(" (error"));
    } else if (outcome.error.empty() && !file) {
        open(outcome);  // an empty file
    }
    if (outcome.error.empty() && file && std::fclose(file.release()) != 0) {
        outcome.error = "couldn't write the download (is the disk full?)";
    }
    file.reset();
    if (!outcome.error.empty()) {
        error = outcome.error;
        if (opened) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
        return false;
    }
    return true;
}

}  // namespace vesk
