/*
 * Checks packs from mounting to reading: which files are mounted, which one wins a path, what is
 * reported, and how the general file helpers see the contents. The tests write archives to a
 * scratch folder, mount them and ask by paths under the content folder, even for a pack that lies
 * in the downloads folder. PacksTest cases mount Packs objects of their own, while PackedFilesTest
 * mounts the process-wide instance, which the fixture unmounts after each test so that nothing
 * carries over. The last test swaps the fallback for LeakyPacks and has to take it off again.
 */
#include "engine/foundation/packs.h"

#include <gtest/gtest.h>

#include "engine/foundation/files.h"
#include "engine/foundation/tests/pack_test_support.h"

namespace vesk {
namespace {
namespace fs = std::filesystem;
using test::BuildPack;
using test::ZipSpec;
using Names = std::vector<std::string>;

class PacksTest : public ::testing::Test {
protected:
    void TearDown() override { Packs::Instance().Unmount(); }

    std::string Read(const Packs& packs, const fs::path& path) {
        std::string bytes;
        // A failed read gives a marker, so it can't pass for an entry that is empty.
        return packs.Read(path, bytes) ? bytes : "<unread>";
    }
    Names MountedNames(const Packs& packs) {
        Names names;
        for (const PackHeader& header : packs.Mounted()) names.push_back(header.name);
        return names;
    }

    // Declared first because members are built in this order and the two paths below need it.
    // Neither folder exists until a test puts something there.
    test::ScratchFolder scratch_;
    const fs::path content_ = scratch_ / "content";
    const fs::path downloads_ = scratch_ / "downloads";
};

// With one folder, every pack is mounted in file-name order and the first mounted wins
// a path both hold, whatever their versions.
TEST_F(PacksTest, OneFolderMountsEveryPackInNameOrder) {
    test::PutFile(content_ / "b_art.dat", BuildPack("b_art", 9, {{"Shared.txt", "from b"}, {"b.txt", "b"}}));
    test::PutFile(content_ / "a_core.dat", BuildPack("a_core", 1, {{"shared.txt", "from a"}}));
    // The upper-case .DAT isn't taken as a pack, and is passed over without a line in the report.
    test::PutFile(content_ / "RUDARERA_CORE.DAT", BuildPack("rudarera_core", 1, {{"upper.txt", "no"}}));
    Packs packs;
    std::string report;
    ASSERT_TRUE(packs.Mount(content_, {}, report));
    EXPECT_EQ(report, "");
    EXPECT_EQ(MountedNames(packs), (Names{"a_core", "b_art"}));
    EXPECT_EQ(packs.Mounted()[1].version, 9);
    // The two files given and the version entry that BuildPack adds.
    EXPECT_EQ(packs.Mounted()[1].entries, 3u);
    EXPECT_EQ(packs.Mounted()[1].size, fs::file_size(content_ / "b_art.dat"));
    EXPECT_EQ(Read(packs, content_ / "shared.txt"), "from a");
    EXPECT_EQ(Read(packs, content_ / "B.TXT"), "b");
    EXPECT_FALSE(packs.Exists(content_ / "upper.txt"));
}

// A pack of the same name in a further folder replaces the base folder's only when its
// version is greater; a file that can't be opened counts as version -1.
TEST_F(PacksTest, GreaterVersionWinsBetweenFolders) {
    struct Case {
        const char* what;
        int base;     // -1: an empty file, which can't be opened
        int further;  // -1: an empty file
        const char* read;
    };
    // Version 0 stands against the file that can't be opened because it is the lowest real version
    // that must still beat -1.
    const Case cases[] = {
        {"further is newer", 3, 4, "further"},
        {"equal versions keep the base", 3, 3, "base"},
        {"base is newer", 5, 4, "base"},
        {"base can't be opened", -1, 0, "further"},
        {"further can't be opened", 0, -1, "base"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto put = [](const fs::path& file, int version, const char* which) {
            test::PutFile(file, version < 0 ? std::string() : BuildPack("core", version, {{"which", which}}));
        };
        put(content_ / "core.dat", c.base, "base");
        put(downloads_ / "core.dat", c.further, "further");
        Packs packs;
        std::string report;
        // The empty path and the missing folder must be passed over without keeping downloads_
        // from being searched.
        packs.Mount(content_, {fs::path(), scratch_ / "missing", downloads_}, report);
        EXPECT_EQ(Read(packs, content_ / "which"), c.read);
        EXPECT_EQ(MountedNames(packs), (Names{"core"}));
    }
}

TEST_F(PacksTest, WantedListLimitsTheMount) {
    test::PutFile(content_ / "rudarera_core.dat", BuildPack("rudarera_core", 1));
    test::PutFile(content_ / "rudarera_art.dat", BuildPack("rudarera_art", 1));
    Packs packs;
    packs.Wanted() = {"rudarera_core"};
    std::string report;
    ASSERT_TRUE(packs.Mount(content_, {downloads_}, report));
    EXPECT_EQ(MountedNames(packs), (Names{"rudarera_core"}));
}

TEST_F(PacksTest, DamagedPacksAreReportedAndLeftOut) {
    test::PutFile(content_ / "a_good.dat", BuildPack("a_good", 1, {{"x.txt", "x"}}));
    test::PutFile(content_ / "b_empty.dat", "");
    fs::create_directories(content_ / "c_folder.dat");
    test::PutFile(content_ / "d_junk.dat", std::string(100, 'j'));
    // The local header says stored, but the directory claims method 12. One such entry keeps the
    // whole pack out, so y.txt isn't found below.
    test::PutFile(content_ / "e_method.dat", test::BuildZip({ZipSpec("y.txt", "y", 0).Method(12)}));
    Packs packs;
    // Mount adds to the report and leaves what was already there.
    std::string report = "earlier\n";
    // False means some pack was left out, not that nothing was mounted: a_good still serves its
    // files.
    EXPECT_FALSE(packs.Mount(content_, {}, report));
    EXPECT_EQ(report,
              "earlier\n"
              "b_empty.dat: can't open\n"
              "c_folder.dat: can't open\n"
              "d_junk.dat: not a zip archive\n"
              "e_method.dat: y.txt: unsupported compression\n");
    EXPECT_EQ(MountedNames(packs), (Names{"a_good"}));
    EXPECT_EQ(Read(packs, content_ / "x.txt"), "x");
    EXPECT_FALSE(packs.Exists(content_ / "y.txt"));
}

TEST_F(PacksTest, PendingDownloadReplacesItsPackAtTheNextMount) {
    test::PutFile(downloads_ / "core.dat", BuildPack("core", 1, {{"which", "old"}}));
    test::PutFile(downloads_ / "core.dat.new", BuildPack("core", 2, {{"which", "new"}}));
    // The waiting download counts already: core.dat holds version 1 and core.dat.new version 2,
    // and 2 is returned before anything is mounted.
    EXPECT_EQ(InstalledPackVersion("core", {fs::path(), downloads_}), 2);
    PackHeader header;
    ASSERT_TRUE(ReadPackHeader(downloads_ / "core.dat.new", header));
    EXPECT_EQ(header.name, "core");
    EXPECT_EQ(header.version, 2);
    EXPECT_EQ(header.entries, 0u);

    Packs packs;
    std::string report;
    ASSERT_TRUE(packs.Mount(content_, {downloads_}, report));
    EXPECT_EQ(Read(packs, content_ / "which"), "new");
    EXPECT_FALSE(fs::exists(downloads_ / "core.dat.new"));
    ASSERT_EQ(packs.Mounted().size(), 1u);
    EXPECT_EQ(packs.Mounted()[0].version, 2);
    EXPECT_EQ(InstalledPackVersion("core", {downloads_}), 2);
    EXPECT_EQ(InstalledPackVersion("other", {downloads_}), -1);
}

// A download that can't take its pack's place stays for the next mount, and the pack
// it was meant to replace is still there.
TEST_F(PacksTest, FailedInstallKeepsBothFiles) {
    // A folder named core.dat, with a file in it, stands where the download has to go, so the
    // install can't complete.
    test::PutFile(content_ / "core.dat" / "keep", "a folder in the way");
    test::PutFile(content_ / "core.dat.new", BuildPack("core", 2));
    Packs::InstallPending(content_);
    EXPECT_TRUE(fs::exists(content_ / "core.dat.new"));
    EXPECT_EQ(test::GetFile(content_ / "core.dat" / "keep"), "a folder in the way");
}

TEST_F(PacksTest, RelativePathsStayInsideTheContentFolder) {
    test::PutFile(content_ / "core.dat", BuildPack("core", 1));
    Packs packs;
    EXPECT_EQ(packs.RelativePath(content_ / "a.txt"), "");  // nothing mounted
    std::string report;
    // Mounted under a roundabout spelling, content/./, while the cases below use the plain one:
    // both must come to the same folder.
    ASSERT_TRUE(packs.Mount(content_ / "." / "", {}, report));
    const fs::path current = fs::current_path();
    // The relative case below is resolved against the working directory, so that is moved into the
    // content folder and put back at the end; otherwise later tests would start in a folder that
    // has been removed.
    fs::current_path(content_);
    struct Case {
        fs::path path;
        const char* relative;
    };
    // An empty result means the path is outside the folder, or is the folder itself. The
    // content_other case guards against comparing bare text, since "content" is a prefix of it.
    // Dots are resolved first: levels/../art/x.png becomes art/x.png.
    const Case cases[] = {
        {content_ / "Levels" / "Original.json", "levels/original.json"},
        {content_ / "levels" / ".." / "art" / "x.png", "art/x.png"},
        {"levels/original.json", "levels/original.json"},
        {content_, ""},
        {content_ / "", ""},
        {content_ / ".." / "content_other" / "x", ""},
        {content_ / ".." / "x", ""},
        {"/etc/passwd", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(packs.RelativePath(c.path), c.relative) << c.path;
    fs::current_path(current);
}

TEST_F(PacksTest, ListingsOfPackedFolders) {
    test::PutFile(content_ / "core.dat", BuildPack("core", 1,
                                                     {{"levels/original.json", "{}"},
                                                      {"levels/extra/one.json", "{}"},
                                                      {"Art/Title.png", "png"},
                                                      {"art/ui/button.png", "png"},
                                                      {"readme.txt", "r"}}));
    Packs packs;
    std::string report;
    ASSERT_TRUE(packs.Mount(content_, {}, report));
    // The "packs" folder comes from the version entry, and Art and art count as one folder.
    EXPECT_EQ(packs.ListFolders(content_), (Names{"art", "levels", "packs"}));
    EXPECT_EQ(packs.ListFiles(content_), (Names{"readme.txt"}));
    EXPECT_EQ(packs.ListFiles(content_ / "levels"), (Names{"original.json"}));
    EXPECT_EQ(packs.ListFiles(content_ / "Levels" / ""), (Names{"original.json"}));
    EXPECT_EQ(packs.ListFolders(content_ / "levels"), (Names{"extra"}));
    EXPECT_EQ(packs.ListTree(content_ / "art"), (Names{"title.png", "ui/button.png"}));
    EXPECT_EQ(packs.ListTree(content_ / "nothing"), Names{});
    EXPECT_EQ(packs.ListFiles(scratch_.Path()), Names{});
    // "lev" begins the name of a folder but isn't one, so a match has to end at a slash.
    EXPECT_EQ(packs.ListFiles(content_ / "lev"), Names{});
}

// The process-wide packs are what the file helpers fall back on.
class PackedFilesTest : public PacksTest {
protected:
    void Mount(std::vector<ZipSpec> files) {
        test::PutFile(content_ / "core.dat", BuildPack("core", 1, std::move(files)));
        std::string report;
        ASSERT_TRUE(Packs::Instance().Mount(content_, {}, report)) << report;
    }
};

TEST_F(PackedFilesTest, LooseFilesWinOverPackedOnes) {
    Mount({{"levels/original.json", "packed"}, {"levels/empty.json", "packed"}, {"levels/only.json", "packed"}});
    test::PutFile(content_ / "levels" / "original.json", "loose");
    // An empty loose file is still a file: it reads as empty instead of letting the packed one
    // through.
    test::PutFile(content_ / "levels" / "empty.json", "");
    struct Case {
        const char* path;
        const char* bytes;
    };
    const Case cases[] = {
        {"levels/original.json", "loose"},
        {"levels/empty.json", ""},
        {"levels/only.json", "packed"},
        {"levels/none.json", "<unread>"},
    };
    for (const Case& c : cases) {
        std::string bytes;
        EXPECT_EQ(ReadFile(content_ / c.path, bytes) ? bytes : "<unread>", c.bytes) << c.path;
    }
    Packs::Instance().Unmount();
    std::string bytes;
    // With the pack unmounted there is nothing to fall back on, which shows that the earlier read
    // came from it.
    EXPECT_FALSE(ReadFile(content_ / "levels" / "only.json", bytes));
}

TEST_F(PackedFilesTest, ListingsMergeLooseAndPackedNames) {
    Mount({{"levels/a", "packed"}, {"levels/c/x", "packed"}, {"music/theme.ogg", "packed"}});
    test::PutFile(content_ / "levels" / "b", "loose");
    test::PutFile(content_ / "levels" / "a", "loose");
    test::PutFile(content_ / "levels" / "c" / "y", "loose");
    test::PutFile(content_ / "levels" / "d" / "z", "loose");
    // The name a is both loose and packed and must appear once, while b is only loose. The same
    // goes for c and d among the folders.
    EXPECT_EQ(ListFiles(content_ / "levels"), (Names{"a", "b"}));
    EXPECT_EQ(ListFolders(content_ / "levels"), (Names{"c", "d"}));
    EXPECT_EQ(ListFiles(content_ / "music"), (Names{"theme.ogg"}));
    EXPECT_EQ(ListFolders(content_), (Names{"levels", "music", "packs"}));
}

TEST_F(PackedFilesTest, CopyFolderOutOfAPack) {
    Mount({{"plugins/demo/plugin.json", "{}"}, {"plugins/demo/lib/util.luau", "return 1"}, {"plugins/other/x", "x"}});
    const fs::path destination = scratch_ / "user" / "demo";
    // Already there before the copy, to show that it is overwritten.
    test::PutFile(destination / "plugin.json", "replaced");
    EXPECT_TRUE(CopyFolder(content_ / "plugins" / "demo", destination));
    EXPECT_EQ(test::GetFile(destination / "plugin.json"), "{}");
    EXPECT_EQ(test::GetFile(destination / "lib" / "util.luau"), "return 1");
    EXPECT_FALSE(fs::exists(destination / "x"));
}

// A stand-in for the packs that lists names leading out of the folder being copied and
// reads every one of them: whatever a pack holds, the copy writes nothing outside.
struct LeakyPacks {
    // Static because the fallback is made of plain function pointers, which carry no object; the
    // test fills it before copying.
    static inline Names tree;
    static bool Read(const fs::path&, std::string& out) {
        out = "bytes";
        return true;
    }
    static Names None(const fs::path&) { return {}; }
    static Names Tree(const fs::path&) { return tree; }
    static constexpr PackFallback kFallback{&Read, &None, &None, &Tree};
};

TEST_F(PacksTest, CopyFolderRefusesNamesLeadingOutside) {
    const fs::path destination = scratch_ / "user" / "deep" / "evil";
    // From user/deep/evil, ../../escaped.txt climbs to user/escaped.txt, and
    // sub/../../../escaped.txt goes down one and up three to the same place, so one check covers
    // both. Joining an absolute path drops the folder before it. The name with a backslash is
    // refused too, while a..b is an ordinary name, as its dots aren't a whole path component.
    LeakyPacks::tree = {"ok.txt", "../../escaped.txt", "sub/../../../escaped.txt", (scratch_ / "absolute.txt").string(),
                        "back\\slash.txt", "a..b/fine.txt"};
    SetPackFallback(&LeakyPacks::kFallback);
    const bool copied = CopyFolder(scratch_ / "packed" / "evil", destination);
    SetPackFallback(nullptr);
    // False because names were refused, yet the good ones are written all the same, even the one
    // listed after them.
    EXPECT_FALSE(copied);
    EXPECT_EQ(test::GetFile(destination / "ok.txt"), "bytes");
    EXPECT_EQ(test::GetFile(destination / "a..b" / "fine.txt"), "bytes");
    EXPECT_FALSE(fs::exists(scratch_ / "user" / "escaped.txt"));
    EXPECT_FALSE(fs::exists(scratch_ / "absolute.txt"));
    EXPECT_FALSE(fs::exists(destination / "back\\slash.txt"));
}

}  // namespace
}  // namespace vesk
