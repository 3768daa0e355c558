// The game window's frame as last composed: the caption strip, the two edges
// below it and the bottom strip, each a transparent picture of its own. The
// client area between them is never painted, and a repaint that finds the
// same size and the same button looks only blends the kept pictures again:
// composing with GDI+ costs far more than blending, and most repaints
// (activation, uncovering) change nothing.
#pragma once

#include "shell/FrameCanvas.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What the caption's buttons show: for each, its picture and place, and the
// label text. Two equal keys draw the same pixels.
struct CaptionButtonsKey {
    std::vector<int32_t> looks;
    std::u16string label;
    bool operator==(const CaptionButtonsKey& other) const {
        return looks == other.looks && label == other.label;
    }
    bool operator!=(const CaptionButtonsKey& other) const { return !(*this == other); }
};

class FramePicture {
public:
    // Bands for a window of this size whose caption content ends at
    // `captionBottom`, with edges `edgeWidth` wide and a bottom strip
    // `bottomHeight` high. The bands never overlap: a pixel blended twice
    // would come out darker.
    FramePicture(int width, int height, int captionBottom, int edgeWidth, int bottomHeight);
    FramePicture(const FramePicture&) = delete;
    FramePicture& operator=(const FramePicture&) = delete;

    bool Fits(int width, int height, int captionBottom) const;
    bool Complete() const { return m_complete; }

    // Each band, drawn into in window coordinates; the caption band first.
    const std::vector<std::unique_ptr<FrameCanvas>>& Bands() const { return m_bands; }
    FrameCanvas* CaptionBand() const;

    // Keeps the bands as drawn so far as the base the buttons go over.
    void KeepBase();
    // Puts the caption band back to its base, ready for other button looks.
    void RestoreCaptionBase();

    void BlendOnto(HDC dc) const;

    // What the caption band shows over its base; none before the first draw.
    std::optional<CaptionButtonsKey> buttons;

private:
    int m_width, m_height, m_captionBottom;
    bool m_complete = true;
    std::vector<std::unique_ptr<FrameCanvas>> m_bands;
    std::vector<uint32_t> m_captionBase;
};
