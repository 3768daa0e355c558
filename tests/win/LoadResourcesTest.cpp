// Start-up's resource loading, run over the test program's own resources.
#include "app/ImageManager.h"
#include "app/Plover2App.h"
#include "app/ResourceLoader.h"

#include <gtest/gtest.h>

namespace {
// Points MFC resource lookups at the test program's own module and empties the shared image store
// before and after each test, so pictures never carry over between tests.
class LoadResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        AfxSetResourceHandle(GetModuleHandleW(nullptr));
        CImageManager::Instance().Clear();
    }
    void TearDown() override { CImageManager::Instance().Clear(); }
};
}  // namespace

TEST_F(LoadResourcesTest, LoadsOnlyTheTwoIdRanges) {
    CPlover2App app;
    app.LoadResources();
    CImageManager& store = CImageManager::Instance();
    // Both ends of each loaded id range are present, and the id just past each end is absent.
    for (int id : {1001, 1005, 1199, 10001, 10005}) {
        EXPECT_NE(store.Find(id), nullptr) << id;
    }
    for (int id : {1000, 1200, 10000, 10006}) {
        EXPECT_EQ(store.Find(id), nullptr) << id << " lies outside the loaded ranges";
    }
}

TEST_F(LoadResourcesTest, PictureThatFailsToDecodeIsStoredEmpty) {
    CPlover2App app;
    app.LoadResources();
    // A picture whose bytes fail to decode still gets an entry, a bitmap of width and height 0,
    // rather than none. Id 1001 beside it decodes normally at 19 pixels wide.
    Gdiplus::Bitmap* broken = CImageManager::Instance().Find(1005);
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->GetWidth(), 0u);
    EXPECT_EQ(broken->GetHeight(), 0u);
    Gdiplus::Bitmap* good = CImageManager::Instance().Find(1001);
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->GetWidth(), 19u);
}

TEST_F(LoadResourcesTest, LayoutIsParsedAndSelectGameOnlyTakesKnownNames) {
    CPlover2App app;
    app.LoadResources();
    ASSERT_EQ(app.Layout().games.size(), 2u);
    EXPECT_EQ(app.Layout().games.begin()->first, u"a");

    app.SelectGame(u"b");
    EXPECT_EQ(app.CurrentGameName(), u"b");
    // An unknown name leaves the earlier selection in place.
    app.SelectGame(u"missing");
    EXPECT_EQ(app.CurrentGameName(), u"b");
    ASSERT_NE(app.CurrentGame(), nullptr);
    EXPECT_EQ(app.CurrentGame()->login.width, 10);
}

TEST_F(LoadResourcesTest, AbsentResourcesGiveNothing) {
    EXPECT_EQ(ResourceLoader::LoadPngResource(4242), nullptr);
    EXPECT_TRUE(ResourceLoader::LoadXmlResource(4242).empty());
    // Lookup goes by resource type as well as id, so PNG id 1001 yields no XML.
    EXPECT_TRUE(ResourceLoader::LoadXmlResource(1001).empty()) << "a PNG id is no XML resource";
}

TEST(CreateBitmapFromMemory, DecodesAnInMemoryFileAndSurvivesGarbage) {
    AfxSetResourceHandle(GetModuleHandleW(nullptr));
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(10001), L"PNG");
    ASSERT_NE(found, nullptr);
    const void* bytes = LockResource(LoadResource(nullptr, found));
    auto bitmap = ResourceLoader::CreateBitmapFromMemory(bytes, SizeofResource(nullptr, found));
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetWidth(), 94u);

    const char garbage[] = "GIF89a but nothing after";
    // Bytes that do not decode give a non-null bitmap of width 0, like the stored broken picture
    // above. sizeof includes the literal's NUL.
    auto empty = ResourceLoader::CreateBitmapFromMemory(garbage, sizeof garbage);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetWidth(), 0u);
}
