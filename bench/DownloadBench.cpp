// Download throughput under Wine (bench/download.py runs it):
//   DownloadBench.exe thread <port> <object path> <output file>
//       the client's download thread with the update flow's buffer, each
//       delivery written at its offset as the update flow writes it, then
//       the package's SHA-256 checked as the flow checks it: off the
//       user-interface thread, whose time for it is reported apart
//   DownloadBench.exe bare <port> <object path>
//       a bare WinInet loop of 4096-byte reads: the floor the read size sets
// Each prints one line: bytes, seconds, CPU seconds and peak memory.
#include "afx/Afx.h"
#include "services/HttpDownloadThread.h"
#include "services/PackageCheck.h"
#include "services/UpdateFlow.h"
#include "services/UpdateRules.h"
#include "services/WriteAt.h"

#include <psapi.h>
#include <shellapi.h>
#include <wininet.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {
// Divides the tick difference by the counter's frequency; for example, 30,000,000 ticks at
// 10,000,000 ticks a second give 3.0 seconds.
double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / frequency.QuadPart;
}

double CpuSeconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto value = [](const FILETIME& t) {
        // FILETIME counts 100-nanosecond units, so joining the two 32-bit halves and dividing by
        // 1e7 gives seconds.
        return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e7;
    };
    // Kernel plus user time covers every thread of the process, the download thread and the check
    // included.
    return value(kernel) + value(user);
}

void Report(const char* what, long long bytes, double seconds, double cpu) {
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof(memory);
    // The peak working set is for the whole process up to this call; dividing by 1,048,576 gives
    // MiB.
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
    std::printf("%s bytes=%lld seconds=%.3f cpu=%.3f peak_working_set_mib=%.1f\n", what, bytes,
                seconds, cpu, memory.PeakWorkingSetSize / 1048576.0);
    std::fflush(stdout);
}

// ---- The client's thread and writes ---------------------------------------

struct Sink {
    // Each delivery is written into this file, and StartCheck hands the same path to the package
    // check.
    std::wstring file;
    long long written = 0;
    // Set when the transfer ends; the quit then waits for the check's answer if a check is
    // running.
    bool finished = false;
    // Set by CheckDone. Together with finished it decides which of the two handlers posts the
    // quit.
    bool checked = false;
    PackageCheck check;
    LARGE_INTEGER checkStart = {};
    LARGE_INTEGER transferEnd = {};
    double cpuAtEnd = 0;        // CPU seconds when the transfer ended, before the check
    double checkSeconds = 0;    // range complete to the check's answer
    double uiCheckSeconds = 0;  // of that, on the user-interface thread
    bool accepted = false;
};

void StartCheck(HWND window, Sink* sink) {
    // Only the time that Start takes on this thread counts as user-interface time; the answer
    // comes back to this window later as WM_PACKAGE_CHECKED.
    QueryPerformanceCounter(&sink->checkStart);
    PackageCheckJob job;
    job.path = sink->file;
    sink->check.Start(std::move(job), window, WM_PACKAGE_CHECKED);
    LARGE_INTEGER started;
    QueryPerformanceCounter(&started);
    sink->uiCheckSeconds += Seconds(sink->checkStart, started);
}

void CheckDone(Sink* sink) {
    LARGE_INTEGER arrived;
    QueryPerformanceCounter(&arrived);
    // Finish's time on this thread is added to the user-interface share. checkSeconds spans from
    // StartCheck to here, so it includes the time the answer waited in the queue.
    const PackageCheckResult result = sink->check.Finish();
    LARGE_INTEGER finished;
    QueryPerformanceCounter(&finished);
    sink->uiCheckSeconds += Seconds(arrived, finished);
    sink->checkSeconds = Seconds(sink->checkStart, finished);
    sink->accepted = result.accepted;
    sink->checked = true;
}

LRESULT CALLBACK SinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The pointer is read only for the two private messages, which arrive after RunThread has
    // stored it; earlier creation messages fall to DefWindowProcW.
    auto* sink = reinterpret_cast<Sink*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_PACKAGE_CHECKED) {
        CheckDone(sink);
        // The transfer ended before the answer arrived, so posting the quit was left to this
        // handler.
        if (sink->finished) PostQuitMessage(0);
        return 0;
    }
    if (message != WM_DOWNLOAD_EVENT) return DefWindowProcW(window, message, wParam, lParam);
    // The event arrives by pointer in wParam, and its buffer holds the bytes received since the
    // last delivery.
    const auto& event = *reinterpret_cast<const DownloadEvent*>(wParam);
    if ((event.type == kEventBufferFull || event.type == kEventRangeDone) && event.buffered > 0) {
        // position is the end of the data received so far, so the buffered bytes belong at
        // position minus buffered; for example, position 65536 with 16384 buffered bytes is
        // written at offset 49152.
        WriteAt(sink->file.c_str(), event.buffer, static_cast<UINT>(event.buffered),
                static_cast<LONGLONG>(event.position) - event.buffered);
        sink->written += event.buffered;
    }
    // The range's last bytes are written above in this same call, so the check starts on a
    // complete file.
    if (event.type == kEventRangeDone) StartCheck(window, sink);
    // A connect answered with anything other than 200 also ends the run, so the loop does not wait
    // forever for a failed request.
    if (event.type == kEventFinished || (event.type == kEventConnect && event.code != 200)) {
        sink->finished = true;
        // The transfer time and CPU time stop here, so time spent on the check is not counted in
        // them. If no check is running or it has already answered, nothing else will post the
        // quit, so this handler posts it.
        QueryPerformanceCounter(&sink->transferEnd);
        sink->cpuAtEnd = CpuSeconds();
        // The loop below waits for posted messages only.
        if (sink->checked || !sink->check.Running()) PostQuitMessage(0);
    }
    return 0;
}

int RunThread(int port, const wchar_t* path, const wchar_t* output) {
    Sink sink;
    sink.file = output;
    // Deleting an earlier output file means the writes at offsets start from an empty file.
    DeleteFileW(output);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = SinkProc;
    windowClass.lpszClassName = L"DownloadBenchSink";
    RegisterClassW(&windowClass);
    // A message-only window: never shown, it only receives the download thread's events and the
    // check's answer.
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, nullptr, nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&sink));

    const double cpuBefore = CpuSeconds();
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    // The framework builds the thread's message queue before AfxBeginThread returns, so the
    // requests posted next are not lost.
    CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CHttpDownloadThread), THREAD_PRIORITY_NORMAL,
                                        0, CREATE_SUSPENDED);
    thread->ResumeThread();
    auto request = std::make_unique<DownloadRequest>();
    request->id = UpdateRules::kPackageDownload;
    request->type = kRequestStart;
    request->tag = UpdateRules::kDownloadTag;
    request->host = L"127.0.0.1";
    request->paths.emplace_back(path);
    request->port = port;
    request->notifyWindow = window;
    PostDownloadRequest(thread->m_nThreadID, std::move(request));
    // The buffer request for the same download id is queued behind the start request and sets the
    // buffer to the update flow's package size.
    auto grow = std::make_unique<DownloadRequest>();
    grow->id = UpdateRules::kPackageDownload;
    grow->type = kRequestGrowBuffer;
    grow->bufferSize = UpdateRules::kPackageBufferSize;
    grow->notifyWindow = window;
    PostDownloadRequest(thread->m_nThreadID, std::move(grow));
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    // end is the moment the transfer ended, not the moment the loop quit, so waiting for the check
    // is left out of seconds.
    end = sink.transferEnd;
    Report("thread", sink.written, Seconds(start, end), sink.cpuAtEnd - cpuBefore);
    std::printf("check check_seconds=%.3f ui_check_seconds=%.6f accepted=%d\n", sink.checkSeconds,
                sink.uiCheckSeconds, sink.accepted ? 1 : 0);
    std::fflush(stdout);
    return 0;
}

// ---- The floor ---------------------------------------------------------------

int RunBare(int port, const wchar_t* path) {
    // The timing covers the whole WinInet session, opening and closing the handles included.
    const double cpuBefore = CpuSeconds();
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    HINTERNET session =
        InternetOpenW(L"DownloadBench", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    HINTERNET connection = InternetConnectW(session, L"127.0.0.1", static_cast<INTERNET_PORT>(port),
                                            nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1);
    HINTERNET request = HttpOpenRequestW(connection, L"GET", path, L"HTTP/1.0", nullptr, nullptr,
                                         INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 1);
    // Asks for the whole object from offset 0 as a range; a length of -1 means the header string
    // ends at its null terminator.
    HttpAddRequestHeadersW(request, L"Range: bytes=0-\r\n", static_cast<DWORD>(-1),
                           HTTP_ADDREQ_FLAG_ADD_IF_NEW);
    long long total = 0;
    // If sending fails, total stays 0 and the report line is still printed.
    if (HttpSendRequestW(request, nullptr, 0, nullptr, 0)) {
        // Static, so the 4096-byte block is not on the stack; each read fills at most this much.
        static char block[4096];
        DWORD read = 0;
        while (InternetReadFile(request, block, sizeof(block), &read) && read > 0) total += read;
    }
    InternetCloseHandle(request);
    InternetCloseHandle(connection);
    InternetCloseHandle(session);
    QueryPerformanceCounter(&end);
    Report("bare", total, Seconds(start, end), CpuSeconds() - cpuBefore);
    return 0;
}
}  // namespace

int main() {
    int argc = 0;
    // The wide command line keeps path characters that fall outside the ANSI code page; _wtoi
    // gives 0 for a port that is not a number.
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc == 5 && std::wstring(argv[1]) == L"thread") {
        return RunThread(_wtoi(argv[2]), argv[3], argv[4]);
    }
    if (argc == 4 && std::wstring(argv[1]) == L"bare") return RunBare(_wtoi(argv[2]), argv[3]);
    // Reached when the mode is unknown or the argument count does not fit it: thread needs five
    // entries including the program name, bare needs four.
    std::fprintf(stderr, "usage: DownloadBench thread|bare <port> <path> [output]\n");
    return 2;
}
