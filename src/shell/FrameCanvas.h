// A transparent 32-bit picture of one area of a window, drawn into with
// GDI+ in window coordinates and blended onto the window's device context by
// its alpha. Its pixels live in a DIB section, so the blend is one AlphaBlend
// instead of a GDI+ copy that reads the window back first.
#pragma once

#include "afx/AfxGdiPlus.h"

#include <cstdint>
#include <memory>
#include <vector>

class FrameCanvas {
public:
    FrameCanvas(int left, int top, int width, int height);
    ~FrameCanvas();
    FrameCanvas(const FrameCanvas&) = delete;
    FrameCanvas& operator=(const FrameCanvas&) = delete;

    // Blends the whole picture onto `dc` at its area; fully transparent
    // pixels leave the target unchanged.
    void BlendOnto(HDC dc) const;

    // Null when the pixels could not be allocated. A Graphics made by
    // `Graphics()` draws in window coordinates.
    std::unique_ptr<Gdiplus::Bitmap> bitmap;
    std::unique_ptr<Gdiplus::Graphics> Graphics() const;

    int Top() const { return m_top; }
    // A copy of the premultiplied pixels, row by row; SetPixels takes such a
    // copy back (one of another size is ignored).
    std::vector<uint32_t> Pixels() const;
    void SetPixels(const std::vector<uint32_t>& pixels);

private:
    int m_left, m_top, m_width, m_height;
    HDC m_memory = nullptr;
    HBITMAP m_section = nullptr;
    HGDIOBJ m_previous = nullptr;
    uint32_t* m_bits = nullptr;
};
