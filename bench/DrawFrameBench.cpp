// Cost of painting the game window's frame at two window sizes, beside a
// plain BitBlt of a window-sized bitmap into the same window as the floor:
// a repaint that changes nothing (the composed bands blended again), and one
// whose caption looks changed (the buttons and label drawn again, as when
// the pointer moves onto a button). The pictures, the layout and the frame resource come
// from the shipped executable named on the command line.
//   DrawFrameBench.exe <Plover2.exe> [repetitions]
#include "afx/AfxGdiPlus.h"
#include "app/Plover2App.h"
#include "res/resource.h"
#include "shell/MainFrame.h"

#include <cstdio>
#include <cstdlib>

namespace {
double Now() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// With `changeLooks`, every repaint shows another label text, so the
// caption's buttons are drawn again each time.
double DrawFrameMillis(CMainFrame& frame, int repetitions, bool changeLooks) {
    const std::u16string labels[] = {u"S1", u"S2"};
    frame.DrawFrame();  // warm: fonts and pictures decoded once
    GdiFlush();
    double start = Now();
    for (int i = 0; i < repetitions; ++i) {
        if (changeLooks) theApp.SetServerText(labels[i % 2]);
        frame.DrawFrame();
        GdiFlush();
    }
    return (Now() - start) * 1000.0 / repetitions;
}

double BitBltMillis(HWND window, int width, int height, int repetitions) {
    HDC target = GetWindowDC(window);
    HDC memory = CreateCompatibleDC(target);
    HBITMAP bitmap = CreateCompatibleBitmap(target, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    PatBlt(memory, 0, 0, width, height, BLACKNESS);
    double start = Now();
    for (int i = 0; i < repetitions; ++i) {
        BitBlt(target, 0, 0, width, height, memory, 0, 0, SRCCOPY);
        GdiFlush();
    }
    double millis = (Now() - start) * 1000.0 / repetitions;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, target);
    return millis;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: DrawFrameBench <Plover2.exe> [repetitions]\n");
        return 2;
    }
    int repetitions = argc > 2 ? std::atoi(argv[2]) : 200;
    HMODULE client =
        LoadLibraryExA(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!client) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    AfxSetResourceHandle(client);
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    theApp.LoadResources();
    if (!theApp.Layout().games.empty()) theApp.SelectGame(theApp.Layout().games.begin()->first);

    auto* frame = new CMainFrame;
    if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW)) {
        std::fprintf(stderr, "cannot create the frame\n");
        return 1;
    }
    theApp.m_hMainWnd = frame->m_hWnd;
    frame->ShowWindow(SW_SHOWNORMAL);
    std::printf("%-12s %-16s %14s %14s %8s\n", "window", "repaint", "DrawFrame ms", "BitBlt ms",
                "ratio");
    const SIZE sizes[] = {{1024, 768}, {1920, 1080}};
    for (SIZE size : sizes) {
        frame->MoveWindow(0, 0, size.cx, size.cy, TRUE);
        Pump();
        double same = DrawFrameMillis(*frame, repetitions, false);
        double changed = DrawFrameMillis(*frame, repetitions, true);
        double floor = BitBltMillis(frame->m_hWnd, size.cx, size.cy, repetitions);
        char label[32];
        std::snprintf(label, sizeof label, "%ldx%ld", size.cx, size.cy);
        std::printf("%-12s %-16s %14.3f %14.3f %7.1fx\n", label, "nothing changed", same, floor,
                    same / floor);
        std::printf("%-12s %-16s %14.3f %14.3f %7.1fx\n", label, "buttons changed", changed, floor,
                    changed / floor);
        std::fflush(stdout);
    }
    frame->DestroyWindow();
    Gdiplus::GdiplusShutdown(token);
    return 0;
}
