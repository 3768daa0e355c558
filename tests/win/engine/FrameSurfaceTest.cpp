// Streamed page frames decoded and painted: a 64 x 48 picture, red on its
// left half and blue on its right, as JPEG and as PNG.
#include "EngineTestSupport.h"

#include "cef/backend/chromium/FrameSurface.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// Fixture pictures live in the folder named by ENGINE_FIXTURES; a missing file yields empty bytes,
// which Offer rejects.
std::string Fixture(const char* name) {
    return FileBytes(std::string(ENGINE_FIXTURES) + "\\" + name);
}

// A 100 x 60 memory canvas, first filled black, to paint into and read back.
class Canvas {
public:
    Canvas() {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = kWidth;
        // A negative height makes the DIB top-down, so row y starts at m_bits + y * kWidth, as
        // Pixel assumes.
        info.bmiHeader.biHeight = -kHeight;
        info.bmiHeader.biPlanes = 1;
        // At 32 bits per pixel each pixel is one unsigned, read as 0x00RRGGBB.
        info.bmiHeader.biBitCount = 32;
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS,
                                    reinterpret_cast<void**>(&m_bits), nullptr, 0);
        m_dc = CreateCompatibleDC(nullptr);
        // The bitmap must be selected into the DC for GDI drawing to reach m_bits; the old object
        // is kept so the destructor can restore it.
        m_previous = SelectObject(m_dc, m_bitmap);
        RECT all = {0, 0, kWidth, kHeight};
        FillRect(m_dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    ~Canvas() {
        SelectObject(m_dc, m_previous);
        DeleteDC(m_dc);
        DeleteObject(m_bitmap);
    }
    HDC dc() const { return m_dc; }
    RECT area() const { return {0, 0, kWidth, kHeight}; }
    // 0xRRGGBB
    unsigned Pixel(int x, int y) const {
        // GDI may batch drawing calls, and flushing makes sure the pixels read reflect every Paint
        // so far.
        GdiFlush();
        // The top byte is masked off so that only the colour is compared.
        return m_bits[y * kWidth + x] & 0xFFFFFF;
    }

    static constexpr int kWidth = 100;
    static constexpr int kHeight = 60;

private:
    HBITMAP m_bitmap = nullptr;
    unsigned* m_bits = nullptr;
    HDC m_dc = nullptr;
    HGDIOBJ m_previous = nullptr;
};

// JPEG is lossy: a colour within a few steps of each channel counts.
bool Near(unsigned actual, unsigned expected) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = (actual >> shift) & 0xFF;
        const int e = (expected >> shift) & 0xFF;
        // Each of the three channels may differ by at most 24 either way: 0xF01010 is near
        // 0xFF0000 (15 and 16 apart), but 0xC00000 is not (63 apart).
        if (a - e > 24 || e - a > 24) return false;
    }
    return true;
}

void ExpectSplitPicture(const Canvas& canvas) {
    // The 64 x 48 frame is painted unscaled at the top left, so (10, 10) falls in its red left
    // half and (50, 40) in its blue right half.
    EXPECT_TRUE(Near(canvas.Pixel(10, 10), 0xFF0000)) << std::hex << canvas.Pixel(10, 10);
    EXPECT_TRUE(Near(canvas.Pixel(50, 40), 0x0000FF)) << std::hex << canvas.Pixel(50, 40);
    // Beside and below the frame the panel is white, not left unpainted.
    EXPECT_EQ(canvas.Pixel(80, 10), 0xFFFFFFu);
    EXPECT_EQ(canvas.Pixel(10, 55), 0xFFFFFFu);
}

TEST(FrameSurfaceTest, JpegAndPngFramesArePaintedAtTheTopLeft) {
    for (const char* name : {"split.jpg", "split.png"}) {
        SCOPED_TRACE(name);
        cefimpl::chromium::FrameSurface surface;
        ASSERT_TRUE(surface.Offer(Fixture(name)));
        EXPECT_EQ(surface.FrameSize().cx, 64);
        EXPECT_EQ(surface.FrameSize().cy, 48);
        Canvas canvas;
        EXPECT_TRUE(surface.Paint(canvas.dc(), canvas.area()));
        ExpectSplitPicture(canvas);
    }
}

TEST(FrameSurfaceTest, BeforeTheFirstFrameThePanelIsWhite) {
    cefimpl::chromium::FrameSurface surface;
    Canvas canvas;
    EXPECT_FALSE(surface.Paint(canvas.dc(), canvas.area()));
    // Paint returns false when there is nothing to show, yet it still whitens the panel.
    EXPECT_EQ(canvas.Pixel(10, 10), 0xFFFFFFu);
    EXPECT_EQ(surface.FrameCount(), 0u);
}

TEST(FrameSurfaceTest, AFrameCountsAsPaintedOnceWhenFirstPainted) {
    cefimpl::chromium::FrameSurface surface;
    Canvas canvas;
    surface.Paint(canvas.dc(), canvas.area());
    ASSERT_TRUE(surface.Offer(Fixture("split.png")));
    EXPECT_EQ(surface.PaintedCount(), 0u);  // decoded, not yet on show
    surface.Paint(canvas.dc(), canvas.area());
    surface.Paint(canvas.dc(), canvas.area());
    // Painting the same frame a second time leaves the count at 1.
    EXPECT_EQ(surface.PaintedCount(), 1u);
    // Two frames between paints: only the newer one is ever shown.
    ASSERT_TRUE(surface.Offer(Fixture("split.jpg")));
    ASSERT_TRUE(surface.Offer(Fixture("split.png")));
    surface.Paint(canvas.dc(), canvas.area());
    EXPECT_EQ(surface.PaintedCount(), 2u);
    // All three successful Offers count as frames, but the JPEG decoded between paints was never
    // shown, so only two were painted.
    EXPECT_EQ(surface.FrameCount(), 3u);
}

TEST(FrameSurfaceTest, AFrameThatDoesNotDecodeLeavesThePreviousOne) {
    cefimpl::chromium::FrameSurface surface;
    ASSERT_TRUE(surface.Offer(Fixture("split.png")));
    const std::string jpeg = Fixture("split.jpg");
    const std::string broken[] = {"", "not a picture", jpeg.substr(0, 20),
                                  std::string(1000, '\xFF')};
    for (const std::string& bytes : broken) {
        EXPECT_FALSE(surface.Offer(bytes)) << bytes.size();
    }
    // Refused offers add no frame, and the earlier PNG stays the one that is painted.
    EXPECT_EQ(surface.FrameCount(), 1u);
    Canvas canvas;
    EXPECT_TRUE(surface.Paint(canvas.dc(), canvas.area()));
    ExpectSplitPicture(canvas);
}
}  // namespace
