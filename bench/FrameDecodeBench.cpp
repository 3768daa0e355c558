// Cost of one panel frame at the game window's panel size on the client's
// path: decoding a screencast JPEG (and a lossless PNG) into the panel's
// surface, and blitting it into a window, beside the time between frames at
// 60 frames a second. Pictures are named on the command line (bench/
// framedecode.py makes them from a page as Chromium encodes it).
//   FrameDecodeBench.exe <frame.jpg> <still.png> [repetitions]
#include "cef/backend/chromium/FrameSurface.h"

#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {
double Now() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::string ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

double DecodeMillis(cefimpl::chromium::FrameSurface& surface, const std::string& encoded,
                    int repetitions) {
    double start = Now();
    for (int i = 0; i < repetitions; ++i) {
        if (!surface.Offer(encoded)) return -1;
    }
    return (Now() - start) * 1000 / repetitions;
}

double PaintMillis(const cefimpl::chromium::FrameSurface& surface, HWND window, int repetitions) {
    RECT client;
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    double start = Now();
    for (int i = 0; i < repetitions; ++i) {
        surface.Paint(dc, client);
        GdiFlush();
    }
    double millis = (Now() - start) * 1000 / repetitions;
    ReleaseDC(window, dc);
    return millis;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: FrameDecodeBench <frame.jpg> <still.png> [repetitions]\n");
        return 2;
    }
    const int repetitions = argc > 3 ? std::atoi(argv[3]) : 50;
    const std::string jpeg = ReadFile(argv[1]), png = ReadFile(argv[2]);
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    cefimpl::chromium::FrameSurface surface;
    const double jpegMs = DecodeMillis(surface, jpeg, repetitions);
    const SIZE size = surface.FrameSize();
    const double pngMs = DecodeMillis(surface, png, repetitions / 5 + 1);
    HWND window = CreateWindowExW(0, L"STATIC", L"frame", WS_POPUP | WS_VISIBLE, 0, 0, size.cx,
                                  size.cy, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    const double paintMs = PaintMillis(surface, window, repetitions);
    DestroyWindow(window);
    std::printf(
        "frame %ld x %ld: decode JPEG %.2f ms (%zu bytes), PNG %.2f ms (%zu bytes), "
        "blit %.2f ms; at 60 frames a second a frame has 16.67 ms\n",
        size.cx, size.cy, jpegMs, jpeg.size(), pngMs, png.size(), paintMs);
    CoUninitialize();
    return jpegMs < 0 || pngMs < 0 ? 1 : 0;
}
