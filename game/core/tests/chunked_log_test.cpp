#include "game/core/chunked_log.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace qz {
namespace {

template <class T, std::size_t kChunk>
std::vector<T> Entries(const ChunkedLog<T, kChunk>& log) {
    return std::vector<T>(log.begin(), log.end());
}

std::vector<int> Count(int from, int to) {
    std::vector<int> out;
    for (int i = from; i <= to; ++i) out.push_back(i);
    return out;
}

TEST(ChunkedLog, CopiesSharingALastChunkEachKeepWhatTheyAppend) {
    // Whoever appends to a shared chunk first does so in place; a copy that comes later to the
    // same room takes its own chunk. Either way no copy sees the other's entries.
    ChunkedLog<int, 4> a;
    for (int i = 1; i <= 6; ++i) a.push_back(i);
    ChunkedLog<int, 4> b = a;
    a.push_back(7);
    b.push_back(70);
    a.push_back(8);
    ChunkedLog<int, 4> c = b;
    c.push_back(700);
    b.push_back(71);
    b.push_back(72);
    EXPECT_EQ(Entries(a), Count(1, 8));
    std::vector<int> bWants = Count(1, 6);
    bWants.insert(bWants.end(), {70, 71, 72});
    EXPECT_EQ(Entries(b), bWants);
    std::vector<int> cWants = Count(1, 6);
    cWants.insert(cWants.end(), {70, 700});
    EXPECT_EQ(Entries(c), cWants);
}

TEST(ChunkedLog, ACopyOutlivesTheLogItWasTakenFromAndDropsItsOwn) {
    // Entries that own memory (checked by the address sanitizer): each is freed exactly once,
    // whichever copy goes last.
    auto text = [](int i) { return std::string(40, char('a' + i % 26)) + std::to_string(i); };
    auto original = std::make_unique<ChunkedLog<std::string, 3>>();
    for (int i = 0; i < 7; ++i) original->push_back(text(i));
    ChunkedLog<std::string, 3> copy = *original;
    original->push_back(text(100));
    original.reset();
    copy.push_back(text(7));
    copy.drop_front(4);
    std::vector<std::string> wants;
    for (int i = 4; i <= 7; ++i) wants.push_back(text(i));
    EXPECT_EQ(Entries(copy), wants);
}

TEST(ChunkedLog, AnEntryThatFailsToBeMadeLeavesTheRoomForTheNext) {
    struct Picky {
        explicit Picky(int v) : value(v) {
            if (v < 0) throw std::invalid_argument("negative");
        }
        int value;
    };
    ChunkedLog<Picky, 2> log;
    log.emplace_back(1);
    ChunkedLog<Picky, 2> copy = log;
    EXPECT_THROW(log.emplace_back(-1), std::invalid_argument);
    ASSERT_EQ(log.size(), 1u);
    // The room the failure gave back is the copy's to take, and then no longer the log's.
    copy.emplace_back(20);
    log.emplace_back(2);
    EXPECT_EQ(log[1].value, 2);
    EXPECT_EQ(copy[1].value, 20);
}

TEST(ChunkedLog, CopiesOnTwoThreadsAppendToTheChunkTheyShare) {
    ChunkedLog<int, 8> start;
    for (int i = 0; i < 5; ++i) start.push_back(i);
    ChunkedLog<int, 8> left = start, right = start;
    std::thread other([&right] {
        for (int i = 0; i < 1000; ++i) right.push_back(-i);
    });
    for (int i = 0; i < 1000; ++i) left.push_back(i);
    other.join();
    ASSERT_EQ(left.size(), 1005u);
    ASSERT_EQ(right.size(), 1005u);
    for (std::size_t i = 5; i < 1005; ++i) {
        ASSERT_EQ(left[i], int(i - 5));
        ASSERT_EQ(right[i], -int(i - 5));
    }
    EXPECT_EQ(Entries(start), Count(0, 4));
}

}  // namespace
}  // namespace qz
