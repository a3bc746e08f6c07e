/*
 * Builds what archive and pack tests read: files in a scratch folder and zip bytes held in
 * strings. BuildPack adds a version entry to a list of ZipSpecs and hands it to BuildZip, which
 * describes each entry twice, in a local header with its data and in a directory record, and
 * closes with EndRecord. Numbers go through Put16 and Put32, low byte first. AllocationWatch
 * stands apart: Start, the code under test, then Largest, with static state shared by the whole
 * process.
 */
#pragma once
// Helpers for the archive and pack tests: a scratch folder, and a zip writer whose
// central directory can be made to lie, for archives no well-behaved tool would write.
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                        void (*onFree)(const volatile void*));
#endif

namespace vesk::test {

// Watches the largest single heap allocation between Start and Largest, through the
// address sanitizer's allocation hooks; Available is false in a build without it.
class AllocationWatch {
public:
    static bool Available() {
#if defined(__SANITIZE_ADDRESS__)
        // A function-local static is initialised once, so the first call installs the hooks and
        // later calls return the stored result.
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
        return installed;
#else
        return false;
#endif
    }
    static void Start() {
        Available();
        // Zeroed before the watching begins; the other way round, a size recorded in between would
        // be lost.
        largest_ = 0;
        watching_ = true;
    }
    static std::size_t Largest() {
        watching_ = false;
        return largest_;
    }

private:
    static void OnMalloc(const volatile void*, std::size_t size) {
        if (!watching_) return;
        std::size_t seen = largest_.load();
        // Raises the maximum without a lock, as several threads may allocate at once. A failed
        // exchange reloads seen, so the loop ends when size is stored or is no longer the larger:
        // with 100 stored, 80 changes nothing and 300 replaces it.
        while (size > seen && !largest_.compare_exchange_weak(seen, size)) {
        }
    }
    static void OnFree(const volatile void*) {}

    static inline std::atomic<bool> watching_{false};
    static inline std::atomic<std::size_t> largest_{0};
};

// A fresh folder for one test, removed again at the end.
class ScratchFolder {
public:
    // Must run inside a test, since the name is made from the current test's info, which is null
    // at other times. The process id keeps two runs of the same test apart.
    ScratchFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("vesk_packs_") + info->test_suite_name() + "_" + info->name() + "_" +
                           std::to_string(::getpid());
        // Parameterised tests have slashes in their names, which would otherwise turn one folder
        // into nested ones.
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        path_ = std::filesystem::path(::testing::TempDir()) / name;
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& rest) const { return path_ / rest; }

private:
    std::filesystem::path path_;
};

inline void PutFile(const std::filesystem::path& path, const std::string& bytes) {
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A file that can't be opened gives an empty string, just as an empty file does, so the result
// alone can't tell them apart.
inline std::string GetFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One entry to write. The local header and data are always sound; the claims replace
// what the central directory says of the entry.
struct ZipSpec {
    ZipSpec(std::string name, std::string contents, std::uint16_t method = 8)
        : name(std::move(name)), contents(std::move(contents)), method(method) {}
    // Each of these setters returns a changed copy, so claims can be chained and the spec they
    // start from stays as it was.
    ZipSpec Method(std::uint16_t v) const { return With(&ZipSpec::claimedMethod, v); }
    ZipSpec Crc(std::uint32_t v) const { return With(&ZipSpec::claimedCrc, v); }
    ZipSpec CompressedSize(std::uint32_t v) const { return With(&ZipSpec::claimedCompressedSize, v); }
    ZipSpec Size(std::uint32_t v) const { return With(&ZipSpec::claimedSize, v); }
    ZipSpec Offset(std::uint32_t v) const { return With(&ZipSpec::claimedOffset, v); }

    std::string name;
    std::string contents;
    std::uint16_t method;  // 0 stored, 8 deflated
    std::optional<std::uint16_t> claimedMethod;
    std::optional<std::uint32_t> claimedCrc;
    std::optional<std::uint32_t> claimedCompressedSize;
    std::optional<std::uint32_t> claimedSize;
    std::optional<std::uint32_t> claimedOffset;

private:
    template <typename T>
    ZipSpec With(std::optional<T> ZipSpec::*field, std::uint32_t v) const {
        ZipSpec copy = *this;
        copy.*field = T(v);
        return copy;
    }
};

inline std::string RawDeflate(const std::string& data) {
    z_stream stream{};
    // Negative window bits make zlib write a bare deflate stream, without its own header and
    // checksum, which is the form a zip entry holds.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so one deflate call with Z_FINISH has room to
    // complete; total_out then trims the unused tail.
    std::string out(deflateBound(&stream, uLong(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

inline void Put16(std::string& out, std::uint32_t value) {
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

inline void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// The 22 bytes of an end record followed by the comment.
inline std::string EndRecord(std::uint32_t count, std::uint32_t directorySize, std::uint32_t directoryOffset,
                             const std::string& comment = "") {
    std::string out;
    Put32(out, 0x06054B50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, count);
    Put16(out, count);
    Put32(out, directorySize);
    Put32(out, directoryOffset);
    Put16(out, std::uint32_t(comment.size()));
    return out + comment;
}

// A whole archive: local headers with data, the central directory, the end record.
inline std::string BuildZip(const std::vector<ZipSpec>& specs, const std::string& comment = "") {
    std::string out, directory;
    for (const ZipSpec& spec : specs) {
        const std::string data = spec.method == 8 ? RawDeflate(spec.contents) : spec.contents;
        const auto crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(spec.contents.data()),
                                             uInt(spec.contents.size())));
        // Taken before the header is written, so it is where this entry starts. A stored entry
        // named "a" with 2 bytes of contents takes 30 + 1 + 4 + 2 = 37 bytes, and the next one
        // begins at 37.
        const auto offset = std::uint32_t(out.size());
        Put32(out, 0x04034B50);
        Put16(out, 20);
        Put16(out, 0);
        Put16(out, spec.method);
        Put32(out, 0);
        Put32(out, crc);
        Put32(out, std::uint32_t(data.size()));
        Put32(out, std::uint32_t(spec.contents.size()));
        Put16(out, std::uint32_t(spec.name.size()));
        Put16(out, 4);  // an extra field, so the data doesn't follow the name directly
        out += spec.name;
        // The length is given because the text holds zero bytes; without it the string would stop
        // after two and no longer match the 4 written above.
        out += std::string("\xFE\xCA\0\0", 4);
        out += data;

        Put32(directory, 0x02014B50);
        Put16(directory, 20);
        Put16(directory, 20);
        Put16(directory, 0);
        // A claim that is set replaces the true value even when it is 0.
        Put16(directory, spec.claimedMethod.value_or(spec.method));
        Put32(directory, 0);
        Put32(directory, spec.claimedCrc.value_or(crc));
        Put32(directory, spec.claimedCompressedSize.value_or(std::uint32_t(data.size())));
        Put32(directory, spec.claimedSize.value_or(std::uint32_t(spec.contents.size())));
        Put16(directory, std::uint32_t(spec.name.size()));
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, 0);
        Put32(directory, spec.claimedOffset.value_or(offset));
        directory += spec.name;
    }
    const auto directoryOffset = std::uint32_t(out.size());
    out += directory;
    return out + EndRecord(std::uint32_t(specs.size()), std::uint32_t(directory.size()), directoryOffset, comment);
}

// A pack file whose "packs/<name>.json" declares the version, beside the given files.
inline std::string BuildPack(const std::string& name, int version, std::vector<ZipSpec> files = {}) {
    // Added last, so the pack holds one entry more than the files given.
    files.emplace_back("packs/" + name + ".json", "{\"version\": " + std::to_string(version) + "}");
    return BuildZip(files);
}

}  // namespace vesk::test
