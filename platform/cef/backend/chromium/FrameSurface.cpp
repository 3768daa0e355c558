#include "cef/backend/chromium/FrameSurface.h"

#include "handles/ComPtr.h"
#include "handles/ComScope.h"
#include "handles/ScopedGdi.h"

#include <shlwapi.h>
#include <wincodec.h>

#include <cstring>
#include <vector>

namespace cefimpl::chromium {
namespace {
// Wider or taller than any panel can be; the size a picture claims is not
// trusted further.
constexpr UINT kMaxSide = 16384;

}  // namespace

// One decoded frame as a DIB section, painted with BitBlt.
class FrameSurface::Picture {
public:
    // The top-down pixels of `encoded`, decoded straight into the DIB
    // section; null when it is not a picture that decodes, or one larger
    // than any screen.
    static std::shared_ptr<Picture> Decode(const std::string& encoded) {
        if (encoded.empty()) return nullptr;
        ComScope com;
        ComPtr<IWICImagingFactory> factory;
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWICImagingFactory, factory.outVoid()))) {
            return nullptr;
        }
        ComPtr<IStream> stream;
        *stream.out() = SHCreateMemStream(reinterpret_cast<const BYTE*>(encoded.data()),
                                          static_cast<UINT>(encoded.size()));
        ComPtr<IWICBitmapDecoder> decoder;
        ComPtr<IWICBitmapFrameDecode> frame;
        UINT width = 0, height = 0;
        WICPixelFormatGUID format = {};
        if (!stream.get() ||
            FAILED(factory->CreateDecoderFromStream(
                stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.out())) ||
            FAILED(decoder->GetFrame(0, frame.out())) || FAILED(frame->GetSize(&width, &height)) ||
            width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
            FAILED(frame->GetPixelFormat(&format))) {
            return nullptr;
        }
        // JPEG frames decode as 24-bit BGR. The platform's converter to 32
        // bits costs more than the decoding itself under Wine, and a 24-bit
        // DIB section is slow to blit; the pixels are widened here instead.
        if (format == GUID_WICPixelFormat24bppBGR) {
            auto picture = std::make_shared<Picture>(width, height);
            return picture->FillFromBgr(frame.get()) ? picture : nullptr;
        }
        ComPtr<IWICFormatConverter> converter;
        if (FAILED(factory->CreateFormatConverter(converter.out())) ||
            FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA,
                                         WICBitmapDitherTypeNone, nullptr, 0,
                                         WICBitmapPaletteTypeCustom))) {
            return nullptr;
        }
        auto picture = std::make_shared<Picture>(width, height);
        return picture->Fill(converter.get()) ? picture : nullptr;
    }

    Picture(UINT width, UINT height) : m_size{int(width), int(height)} {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = m_size.cx;
        info.bmiHeader.biHeight = -m_size.cy;  // top-down, as decoded
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (m_bitmap) m_bits = static_cast<BYTE*>(bits);
    }

    ~Picture() {
        if (m_bitmap) DeleteObject(m_bitmap);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool Valid() const { return m_bitmap != nullptr; }
    SIZE Size() const { return m_size; }
    uint64_t Number() const { return m_number; }
    void SetNumber(uint64_t number) { m_number = number; }

    void Paint(HDC dc, int x, int y) const {
        ScopedMemoryDC source(dc);
        if (!source.get()) return;
        ScopedSelectObject selected(source.get(), m_bitmap);
        BitBlt(dc, x, y, m_size.cx, m_size.cy, source.get(), 0, 0, SRCCOPY);
    }

private:
    UINT Stride() const { return static_cast<UINT>(m_size.cx) * 4; }

    // The 32-bit pixels of `source`.
    bool Fill(IWICBitmapSource* source) {
        return m_bits && SUCCEEDED(source->CopyPixels(
                             nullptr, Stride(), Stride() * static_cast<UINT>(m_size.cy), m_bits));
    }

    // The 24-bit pixels of `source`, widened row by row.
    bool FillFromBgr(IWICBitmapSource* source) {
        if (!m_bits) return false;
        const UINT width = static_cast<UINT>(m_size.cx), height = static_cast<UINT>(m_size.cy);
        std::vector<BYTE> bgr(static_cast<size_t>(width) * 3 * height);
        if (FAILED(source->CopyPixels(nullptr, width * 3, static_cast<UINT>(bgr.size()),
                                      bgr.data()))) {
            return false;
        }
        const BYTE* in = bgr.data();
        BYTE* out = m_bits;
        for (size_t pixel = 0, count = static_cast<size_t>(width) * height; pixel < count;
             ++pixel, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 255;
        }
        return true;
    }

    SIZE m_size;
    HBITMAP m_bitmap = nullptr;
    BYTE* m_bits = nullptr;  // the DIB section's pixels
    uint64_t m_number = 0;
};

FrameSurface::FrameSurface() = default;
FrameSurface::~FrameSurface() = default;

bool FrameSurface::Offer(const std::string& encoded) {
    std::shared_ptr<Picture> picture = Picture::Decode(encoded);
    if (!picture || !picture->Valid()) return false;
    std::lock_guard<std::mutex> hold(m_lock);
    picture->SetNumber(++m_frames);
    m_current = std::move(picture);
    return true;
}

std::shared_ptr<const FrameSurface::Picture> FrameSurface::Current() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_current;
}

bool FrameSurface::Paint(HDC dc, const RECT& area) const {
    // Painting works on its own reference, so a newer frame may replace
    // the current one meanwhile without waiting for the blit.
    const std::shared_ptr<const Picture> picture = Current();
    RECT rest = area;
    if (picture) {
        picture->Paint(dc, area.left, area.top);
        if (picture->Number() != m_lastPainted) {
            m_lastPainted = picture->Number();
            m_painted.fetch_add(1, std::memory_order_relaxed);
        }
        const SIZE size = picture->Size();
        RECT right = {area.left + size.cx, area.top, area.right, area.bottom};
        RECT below = {area.left, area.top + size.cy, area.left + size.cx, area.bottom};
        FillRect(dc, &right, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        FillRect(dc, &below, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        return true;
    }
    FillRect(dc, &rest, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return false;
}

SIZE FrameSurface::FrameSize() const {
    const std::shared_ptr<const Picture> picture = Current();
    return picture ? picture->Size() : SIZE{0, 0};
}

uint64_t FrameSurface::FrameCount() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_frames;
}

}  // namespace cefimpl::chromium
