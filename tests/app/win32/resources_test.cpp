// dovrane.exe's own resources read back through the system's loader: the application icon with a
// picture for each size Windows asks for, the application manifest, and the fixed version
// information carrying the project's VERSION as both file and product version.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/win32/resources.h"

namespace {

class ProgramResources : public testing::Test {
 protected:
  void SetUp() override {
    FModule = LoadLibraryExW(DOVRANE_PROGRAM, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_TRUE(FModule) << GetLastError();
  }
  void TearDown() override {
    if (FModule) FreeLibrary(FModule);
  }

  std::string Resource(LPCWSTR Name, LPCWSTR Type) const {
    HRSRC found = FindResourceW(FModule, Name, Type);
    if (!found) return {};
    const auto* data = static_cast<const char*>(LockResource(LoadResource(FModule, found)));
    return std::string(data, SizeofResource(FModule, found));
  }

  HMODULE FModule = nullptr;
};

#pragma pack(push, 2)
struct TGroupIconEntry {
  BYTE Width, Height, Colours, Reserved;
  WORD Planes, BitCount;
  DWORD BytesInRes;
  WORD Id;
};
#pragma pack(pop)

// The small (16) and large (32) icons at 100, 125, 150 and 200 %, and Explorer's largest, each a
// PNG picture of its size as the build drew it from the SVG.
TEST_F(ProgramResources, IconHasAPictureForEachSizeWindowsAsksFor) {
  const std::string group = Resource(MAKEINTRESOURCEW(IDI_DOVRANE), RT_GROUP_ICON);
  ASSERT_GE(group.size(), 6u);
  const WORD count = *reinterpret_cast<const WORD*>(group.data() + 4);
  ASSERT_EQ(group.size(), 6u + count * sizeof(TGroupIconEntry));
  std::set<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    const auto* entry = reinterpret_cast<const TGroupIconEntry*>(group.data() + 6 + i * sizeof(TGroupIconEntry));
    EXPECT_EQ(entry->Width, entry->Height);
    EXPECT_EQ(entry->BitCount, 32);
    const int size = entry->Width == 0 ? 256 : entry->Width;
    sizes.insert(size);
    const std::string picture = Resource(MAKEINTRESOURCEW(entry->Id), RT_ICON);
    EXPECT_EQ(picture.size(), entry->BytesInRes);
    // The PNG signature, then IHDR with the width and height, big-endian.
    const auto bigEndian = [](int Value) {
      return std::string{'\0', '\0', static_cast<char>(Value >> 8), static_cast<char>(Value & 0xFF)};
    };
    ASSERT_GE(picture.size(), 24u) << size;
    EXPECT_EQ(picture.substr(0, 8), "\x89PNG\r\n\x1a\n") << size;
    EXPECT_EQ(picture.substr(12, 12), "IHDR" + bigEndian(size) + bigEndian(size)) << size;
  }
  EXPECT_EQ(sizes, (std::set<int>{16, 20, 24, 32, 40, 48, 64, 256}));
  // The system makes icons of it at the sizes a desktop asks for.
  for (const int size : {16, 20, 32, 48, 256}) {
    HICON icon =
        static_cast<HICON>(LoadImageW(FModule, MAKEINTRESOURCEW(IDI_DOVRANE), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    EXPECT_TRUE(icon) << size;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP colour{};
    GetObjectW(info.hbmColor, sizeof colour, &colour);
    EXPECT_EQ(colour.bmWidth, size);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
}

TEST_F(ProgramResources, ManifestAsksForTheCurrentControlsPerMonitorDpiAndNoElevation) {
  const std::string manifest = Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_FALSE(manifest.empty());
  for (const char* part : {
           R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
           R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)", ">true/pm</dpiAware>",
           ">PerMonitorV2, PerMonitor</dpiAwareness>",
           R"(<assemblyIdentity type="win32" name="VelmoraCastrel.Dovrane" version=")" DOVRANE_VERSION "\"",
           "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
           "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
           "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
           "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
       })
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

TEST_F(ProgramResources, FixedVersionInformationIsTheProjectsVersion) {
  const std::string block = Resource(MAKEINTRESOURCEW(1), RT_VERSION);
  ASSERT_FALSE(block.empty());
  const auto* fixed = reinterpret_cast<const VS_FIXEDFILEINFO*>(block.data() + 40);
  ASSERT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(DOVRANE_VERSION_MS));
  EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(DOVRANE_VERSION_LS));
  EXPECT_EQ(fixed->dwProductVersionMS, static_cast<DWORD>(DOVRANE_VERSION_MS));
  EXPECT_EQ(fixed->dwProductVersionLS, static_cast<DWORD>(DOVRANE_VERSION_LS));
}

}  // namespace
