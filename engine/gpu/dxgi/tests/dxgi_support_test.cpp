#include "engine/gpu/dxgi/dxgi_support.h"

#include <gtest/gtest.h>

namespace vesk::gpu {
namespace {

TEST(DxgiSupport, AdapterNameFromADescriptionIsCutBetweenCharacters) {
    // 126 ASCII letters, then "é" (two bytes in UTF-8) that would end past byte 127.
    WCHAR description[128] = {};
    for (int i = 0; i < 126; ++i) description[i] = L'a';
    description[126] = 0x00E9;
    DeviceInfo info;
    FillAdapterInfo(description, SIZE_T{3} << 30, info);
    EXPECT_EQ(info.adapterName, std::string(126, 'a'));
    EXPECT_EQ(info.videoMemoryMB, 3072u);

    description[125] = 0x00E9;
    description[126] = 0;
    FillAdapterInfo(description, 0, info);
    EXPECT_EQ(info.adapterName, std::string(125, 'a') + "\xc3\xa9");
}

}  // namespace
}  // namespace vesk::gpu
