/*
 * Splits the window into at most four bands that never overlap, each its own FrameCanvas: the
 * caption strip, the left and right edges between caption and bottom, and the bottom strip. Empty
 * bands are left out, and one failed canvas marks the picture incomplete, so Fits rejects it. A
 * copy of the caption band's pixels is kept as a base, so that new button looks can be drawn over
 * an unchanged background.
 */
#include "shell/FramePicture.h"

#include <algorithm>

FramePicture::FramePicture(int width, int height, int captionBottom, int edgeWidth,
                           int bottomHeight)
    : m_width(width), m_height(height), m_captionBottom(captionBottom) {
    // Clamping keeps the bands inside the window: with height 30 and captionBottom 40, the caption
    // band is 30 high and the edge and bottom bands come out empty.
    const int top = std::min(captionBottom, height);
    const int bottomTop = std::max(top, height - bottomHeight);
    // Each edge is at most half the width, so the left and right bands never cross.
    const int edge = std::min(edgeWidth, width / 2);
    const RECT bands[] = {{0, 0, width, top},
                          {0, top, edge, bottomTop},
                          {width - edge, top, width, bottomTop},
                          {0, bottomTop, width, height}};
    for (const RECT& band : bands) {
        if (band.right <= band.left || band.bottom <= band.top) continue;
        auto canvas = std::make_unique<FrameCanvas>(band.left, band.top, band.right - band.left,
                                                    band.bottom - band.top);
        // An incomplete picture never fits, so the next draw builds it anew.
        if (!canvas->bitmap) m_complete = false;
        m_bands.push_back(std::move(canvas));
    }
}

bool FramePicture::Fits(int width, int height, int captionBottom) const {
    return m_complete && width == m_width && height == m_height && captionBottom == m_captionBottom;
}

FrameCanvas* FramePicture::CaptionBand() const {
    // Gives the front band only when it starts at the window's top.
    if (m_bands.empty() || m_bands.front()->Top() != 0) return nullptr;
    return m_bands.front().get();
}

void FramePicture::KeepBase() {
    if (FrameCanvas* caption = CaptionBand()) m_captionBase = caption->Pixels();
}

void FramePicture::RestoreCaptionBase() {
    if (FrameCanvas* caption = CaptionBand()) caption->SetPixels(m_captionBase);
}

void FramePicture::BlendOnto(HDC dc) const {
    for (const auto& band : m_bands) band->BlendOnto(dc);
}
