#pragma once
// The first-run data download: when the packs the game needs are missing or too old, the
// game doesn't boot; it downloads them into the data folders, checked against the signed
// update information, and boots once they are all there. The game's application object
// owns one FirstRunData, asks it at start-up, polls it every frame before drawing and
// draws the small window from its state.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "engine/update/updater.h"

namespace vesk::updater {

// The result of one download task.
struct DataFetch {
    bool ok = false;
    std::string error;
};

// What the task tells the window while it runs.
struct DataProgress {
    std::atomic<std::uint64_t> dataBytesDone{0};   // packs finished plus the current pack so far
    std::atomic<std::uint64_t> dataBytesTotal{0};  // 0 until known
    std::atomic<std::int32_t> dataFileIndex{0};    // the pack being downloaded, from 0
    std::atomic<std::int32_t> dataFileCount{0};
    std::atomic<bool> dataCancel{false};
};

// The folders looked in: the content root, then each pack folder that isn't the content root.
std::vector<std::filesystem::path> DataFoldersFor(const std::filesystem::path& contentRoot,
                                                  const std::vector<std::filesystem::path>& packFolders);

// The required packs missing or too old, joined by ", "; empty when the content root holds
// "game.json" (loose data beside the game) and isn't the game's folder of downloaded data.
std::string MissingDataPacks(const std::filesystem::path& contentRoot, const std::filesystem::path& gameDataFolder,
                             const std::vector<update::RequiredPack>& required,
                             const std::vector<std::filesystem::path>& folders);

// The task body: the update information, the packs the requirements need (those already
// good enough are skipped), each downloaded into its folder.
DataFetch FetchData(const Source& source, const std::vector<update::RequiredPack>& required,
                    const std::vector<std::filesystem::path>& folders,
                    const std::function<std::filesystem::path(const update::PackFile&)>& packFolder,
                    DataProgress& progress);

// The progress bar's text: "<done> of <total> MB", or "Asking <host>..." before the total is known.
std::string DataProgressText(std::uint64_t done, std::uint64_t total, const std::string& host);
// "File <n> of <count>" while more than one pack comes, else empty.
std::string DataFileText(std::int32_t index, std::int32_t count);

class FirstRunData {
public:
    using Fetcher = std::function<DataFetch(DataProgress&)>;
    using MissingCheck = std::function<std::string()>;

    // The task's work and the check of what's missing, both run again on each try.
    FirstRunData(Fetcher fetch, MissingCheck missing);
    // The game's own: the maker's site and this game's required packs.
    FirstRunData(const std::vector<update::RequiredPack>& required);
    // Stops a running download and waits for it.
    ~FirstRunData();

    // At start-up: true when data is missing and the download has started (the game
    // doesn't boot yet); false when the game can boot.
    bool Begin();
    // Whether the game's data is missing (and so must be downloaded before the game boots);
    // names what is missing in `missingPacks`. Looks again at every call.
    bool DataMissing();
    // Starts (or, after a failure, restarts) the download.
    void StartDataDownload();
    // Every frame while gettingData: collects a finished task; true when the data is now
    // complete and the game should boot.
    bool FinishDataDownload();
    bool Running() const;

    bool gettingData = false;
    std::string missingPacks;
    std::string dataError;
    std::future<DataFetch> dataFetch;
    DataProgress progress;

private:
    Fetcher fetch_;
    MissingCheck missing_;
};

}  // namespace vesk::updater
