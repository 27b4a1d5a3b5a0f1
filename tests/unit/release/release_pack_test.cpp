// The packer's size limit: what it states is what it refuses, to the byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "release_layout.h"
#include "release_pack.h"

namespace {

const int64_t kOldProgressLimit = 37675151;  // the 32-bit product limit the packer had

TEST(ReleaseSizeLimitTest, RefusesExactlyPastTheLimitItStates) {
    struct Case {
        int64_t releaseBytes;
        bool refused;
    };
    const Case cases[] = {{kFirstEntryOffset, false},
                          {kOldProgressLimit + 1, false},
                          {209715200, false},
                          {INT32_MAX, false},
                          {static_cast<int64_t>(INT32_MAX) + 1, true},
                          {static_cast<int64_t>(UINT32_MAX) + 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.releaseBytes);
        std::string fault = ReleaseSizeFault(c.releaseBytes - kFirstEntryOffset);
        EXPECT_EQ(!fault.empty(), c.refused) << fault;
        if (c.refused) EXPECT_NE(fault.find("past " + std::to_string(INT32_MAX)), std::string::npos) << fault;
    }
}

// PackRelease takes the limit from the same place: a release within it is built.
TEST(ReleaseSizeLimitTest, PackReleaseBuildsWhatTheLimitAllows) {
    std::vector<uint8_t> stub(30000, 0x5A);
    std::vector<std::string> entries(kEntryCount, std::string(100, 'x'));
    std::string error;
    std::vector<uint8_t> file = PackRelease(stub, entries, &error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(file.size(), static_cast<size_t>(kFirstEntryOffset + kEntryCount * 100));
}

}  // namespace
