/*
 * Backs each canvas with a 32-bit top-down DIB section selected into its own memory DC, and wraps
 * the same pixel memory in a GDI+ PARGB bitmap, so GDI+ drawing and AlphaBlend read one buffer.
 * The constructor builds the section, then the DC, then the bitmap, and stops at the first
 * failure, which leaves `bitmap` null. BlendOnto, Pixels and SetPixels do nothing on a canvas
 * without a bitmap. GdiFlush runs before every raw read or write of the bits, so pending GDI work
 * has landed first.
 */
#include "shell/FrameCanvas.h"

#include <algorithm>

FrameCanvas::FrameCanvas(int left, int top, int width, int height)
    : m_left(left), m_top(top), m_width(width), m_height(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, as GDI+ addresses rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!m_section || !bits) return;
    m_memory = CreateCompatibleDC(nullptr);
    if (!m_memory) return;
    // The DC's original object is kept so the destructor can select it back before the DC and the
    // section are deleted.
    m_previous = SelectObject(m_memory, m_section);
    m_bits = static_cast<uint32_t*>(bits);
    // A new section is zero-filled: fully transparent. AlphaBlend expects
    // premultiplied pixels, which is what GDI+ keeps in a PARGB bitmap.
    bitmap = std::make_unique<Gdiplus::Bitmap>(width, height, width * 4, PixelFormat32bppPARGB,
                                               static_cast<BYTE*>(bits));
    // A bitmap that failed to build counts as none, and FramePicture reads that as an incomplete
    // picture.
    if (bitmap->GetLastStatus() != Gdiplus::Ok) bitmap.reset();
}

FrameCanvas::~FrameCanvas() {
    // The GDI+ bitmap points into the section's memory, so it goes before the section does.
    bitmap.reset();
    if (m_memory) {
        SelectObject(m_memory, m_previous);
        DeleteDC(m_memory);
    }
    if (m_section) DeleteObject(m_section);
}

void FrameCanvas::BlendOnto(HDC dc) const {
    if (!bitmap) return;
    GdiFlush();  // GDI+ has finished writing the section's pixels
    // Source-over with constant alpha 255 and per-pixel alpha: each pixel blends by its own
    // premultiplied alpha.
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(dc, m_left, m_top, m_width, m_height, m_memory, 0, 0, m_width, m_height, blend);
}

std::unique_ptr<Gdiplus::Graphics> FrameCanvas::Graphics() const {
    auto graphics = std::make_unique<Gdiplus::Graphics>(bitmap.get());
    // Shifting by the canvas origin lets callers draw in window coordinates: for a canvas at left
    // 0, top 40, a point drawn at y 40 lands in its first row.
    graphics->TranslateTransform(static_cast<Gdiplus::REAL>(-m_left),
                                 static_cast<Gdiplus::REAL>(-m_top));
    return graphics;
}

std::vector<uint32_t> FrameCanvas::Pixels() const {
    if (!bitmap) return {};
    GdiFlush();
    // The pixel count is computed in size_t, so width times height is never multiplied in int.
    return std::vector<uint32_t>(m_bits, m_bits + static_cast<size_t>(m_width) * m_height);
}

void FrameCanvas::SetPixels(const std::vector<uint32_t>& pixels) {
    if (!bitmap || pixels.size() != static_cast<size_t>(m_width) * m_height) return;
    GdiFlush();
    std::copy(pixels.begin(), pixels.end(), m_bits);
}
