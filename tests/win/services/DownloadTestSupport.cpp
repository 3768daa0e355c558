/*
 * These helpers drive the HTTP download thread against a local update host. UpdateHostProcess
 * writes each served file into /tmp, starts the Python host on the Unix side, and learns its port
 * and requests from a shared log file. EventRecorder is a message-only window: it copies every
 * download event it receives and rebuilds the bytes those events deliver. DownloadThreadRun starts
 * the download thread and keeps a handle to wait on it. It posts requests built by StartRequest
 * and ControlRequest, which name the recorder's window, so the recorder must exist first and be
 * pumped for events to arrive.
 */
#include "DownloadTestSupport.h"

#include "UnixProcess.h"

#include "afx/WideText.h"
#include "text/TextCodec.h"
#include "services/HttpDownloadThread.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace {
// Files the Unix host and the Windows test both reach: /tmp is Z:\tmp.
std::wstring SharedName(const wchar_t* kind, const wchar_t* extension) {
    // The process id and tick count keep names apart across test processes, and the counter keeps
    // them apart within one tick. Kind L"host", pid 1234, tick 5678 and counter 1 give
    // L"plover-host-1234-5678-1.log".
    static int counter = 0;
    wchar_t name[128];
    swprintf(name, 128, L"plover-%ls-%lu-%lu-%d%ls", kind, GetCurrentProcessId(), GetTickCount(),
             ++counter, extension);
    return name;
}

// Both functions map the same name, one to the Windows path of /tmp and one to the Unix path.
std::wstring WindowsSide(const std::wstring& name) { return L"Z:\\tmp\\" + name; }
std::string UnixSide(const std::wstring& name) { return "/tmp/" + Utf16ToUtf8(ToU16(name)); }

bool WriteWhole(const std::wstring& path, const std::string& bytes) {
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream state is false if opening or writing failed.
    return static_cast<bool>(out);
}

const wchar_t kRecorderClass[] = L"PloverDownloadRecorder";
}  // namespace

// ---- The update host ---------------------------------------------------------

UpdateHostProcess::UpdateHostProcess(const std::vector<File>& files,
                                     const std::vector<std::string>& options) {
    const std::wstring log = SharedName(L"host", L".log");
    m_logPath = WindowsSide(log);
    std::string command = std::string(PYTHON_EXE) + " " + UPDATE_HOST_SCRIPT +
                          " --port 0 --seconds 180 --log " + UnixSide(log);
    for (const File& file : files) {
        const std::wstring data = SharedName(L"data", L".bin");
        // If a write fails, the constructor returns before starting the host, so m_port stays 0
        // and Running-style checks see failure. Data files already written are still deleted by
        // the destructor.
        if (!WriteWhole(WindowsSide(data), file.bytes)) return;
        m_dataFiles.push_back(WindowsSide(data));
        command += " --file " + file.path + "=" + UnixSide(data);
    }
    for (const std::string& option : options) command += " " + option;
    if (!StartUnixProcess(ToWide(Utf8ToUtf16(command)))) return;
    // The log is polled up to 400 times with 50 ms sleeps, about 20 seconds. The port is read only
    // once the "ready " line is complete up to its newline, so a half-written line is never
    // parsed. "ready 8123\n" gives 8123.
    for (int wait = 0; wait < 400 && m_port == 0; ++wait) {
        const std::string text = ReadLog();
        if (text.compare(0, 6, "ready ") == 0 && text.find('\n') != std::string::npos) {
            m_port = std::atoi(text.c_str() + 6);
        } else {
            Sleep(50);
        }
    }
}

UpdateHostProcess::~UpdateHostProcess() {
    DeleteFileW(m_logPath.c_str());
    for (const std::wstring& data : m_dataFiles) DeleteFileW(data.c_str());
}

// The whole file is reread on every call. A missing file gives an empty string.
std::string UpdateHostProcess::ReadLog() const {
    std::ifstream in(m_logPath.c_str(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// There is one entry per "request " line, in log order. A line without a range field gives an
// empty string, so positions still match requests. The value runs up to the next quote, or to the
// line's end if no quote follows.
std::vector<std::string> UpdateHostProcess::Ranges() const {
    std::vector<std::string> ranges;
    std::istringstream lines(ReadLog());
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, 8, "request ") != 0) continue;
        const std::string key = "\"range\": \"";
        const size_t at = line.find(key);
        if (at == std::string::npos) {
            ranges.emplace_back();
            continue;
        }
        const size_t start = at + key.size();
        ranges.push_back(line.substr(start, line.find('"', start) - start));
    }
    return ranges;
}

// The bytes depend only on size and seed, so a test can regenerate the expected content. Each byte
// is bits 16 to 23 of the running state. Two sizes with the same seed share the shorter one as a
// prefix.
std::string PatternBytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    unsigned state = seed * 2654435761u + 1;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 16);
    }
    return bytes;
}

// ---- The recording window ------------------------------------------------------

EventRecorder::EventRecorder() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &EventRecorder::WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kRecorderClass;
    RegisterClassW(&windowClass);  // fails harmlessly once registered
    // An HWND_MESSAGE window is never shown. It only receives messages sent or posted to it.
    m_window = CreateWindowExW(0, kRecorderClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    // The object pointer is stored so the static WindowProc can find it. A message arriving before
    // this store reads null and is skipped.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

EventRecorder::~EventRecorder() {
    if (m_window) DestroyWindow(m_window);
}

LRESULT CALLBACK EventRecorder::WindowProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) {
    // wParam points to a DownloadEvent that is read only during this call. Record copies
    // everything it keeps.
    if (message == WM_DOWNLOAD_EVENT) {
        auto* self = reinterpret_cast<EventRecorder*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self) self->Record(*reinterpret_cast<const DownloadEvent*>(wParam));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Every event is stored. Buffer-full and range-done events that carry bytes also copy them into
// m_written, where position marks the end of the delivered data. Position 4096 with 1024 buffered
// fills offsets 3072 to 4095, growing m_written as needed.
void EventRecorder::Record(const DownloadEvent& event) {
    m_events.push_back({event.id, event.tag, event.type, event.code, event.reserved, event.end,
                        event.buffered, event.position, event.stepBytes,
                        std::wstring(event.path.GetString())});
    const bool delivers = event.type == kEventBufferFull || event.type == kEventRangeDone;
    if (!delivers || event.buffered <= 0) return;
    const size_t offset = static_cast<size_t>(event.position - event.buffered);
    if (m_written.size() < offset + event.buffered) m_written.resize(offset + event.buffered);
    std::memcpy(&m_written[offset], event.buffer, static_cast<size_t>(event.buffered));
}

// Runs of consecutive step events collapse into one entry. {step, step, buffer full, step} gives
// {step, buffer full, step}.
std::vector<int> EventRecorder::Types() const {
    std::vector<int> types;
    for (const SeenEvent& event : m_events) {
        if (event.type == kEventStep && !types.empty() && types.back() == kEventStep) continue;
        types.push_back(event.type);
    }
    return types;
}

bool EventRecorder::Saw(int type, int code) const {
    for (const SeenEvent& event : m_events) {
        if (event.type == type && event.code == code) return true;
    }
    return false;
}

// This dispatches every queued message of the calling thread, not only the recorder's, and returns
// once the queue is empty.
void EventRecorder::Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// ---- The thread -----------------------------------------------------------------

DownloadThreadRun::DownloadThreadRun(CRuntimeClass* threadClass) {
    // The thread starts suspended, so its handle is duplicated and its id read before it can run
    // and end. A null threadClass selects CHttpDownloadThread.
    CWinThread* thread =
        AfxBeginThread(threadClass ? threadClass : RUNTIME_CLASS(CHttpDownloadThread),
                       THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    // On failure no handle is kept, and the destructor returns at once.
    if (!thread) return;
    // The object deletes itself (and closes its handle) when the thread ends.
    DuplicateHandle(GetCurrentProcess(), thread->m_hThread, GetCurrentProcess(), &m_handle,
                    SYNCHRONIZE, FALSE, 0);
    m_threadId = thread->m_nThreadID;
    thread->ResumeThread();
}

// If the thread is still running, WM_QUIT is posted and the destructor waits up to 15 seconds. The
// duplicated handle is closed either way.
DownloadThreadRun::~DownloadThreadRun() {
    if (!m_handle) return;
    if (!Ended()) {
        Quit();
        // Sends of a thread still at work go nowhere once the window is gone.
        WaitForSingleObject(m_handle, 15000);
    }
    CloseHandle(m_handle);
}

void DownloadThreadRun::Post(std::unique_ptr<DownloadRequest> request) {
    PostDownloadRequest(m_threadId, std::move(request));
}

void DownloadThreadRun::Quit() { PostThreadMessageW(m_threadId, WM_QUIT, 0, 0); }

// The recorder is pumped while waiting, so events the thread sends keep being delivered until it
// ends.
bool DownloadThreadRun::WaitEnded(EventRecorder& recorder, int seconds) {
    return recorder.PumpUntil([this] { return Ended(); }, seconds);
}

// The request always carries id 7 and tag 1000, so recorded events can be matched against these.
// The paths are copied in order.
std::unique_ptr<DownloadRequest> StartRequest(HWND window, int port,
                                              const std::vector<std::wstring>& paths,
                                              int bufferSize, int rangeStart, int rangeEnd) {
    auto request = std::make_unique<DownloadRequest>();
    request->id = 7;
    request->type = kRequestStart;
    request->tag = 1000;
    request->host = L"127.0.0.1";
    for (const std::wstring& path : paths) request->paths.emplace_back(path.c_str());
    request->port = port;
    request->bufferSize = bufferSize;
    request->rangeStart = rangeStart;
    request->rangeEnd = rangeEnd;
    request->notifyWindow = window;
    return request;
}

// The operand goes into both bufferSize and value, so each control type finds it in whichever
// field it reads.
std::unique_ptr<DownloadRequest> ControlRequest(HWND window, int type, int id, int operand) {
    auto request = std::make_unique<DownloadRequest>();
    request->id = id;
    request->type = type;
    request->notifyWindow = window;
    request->bufferSize = operand;
    request->value = operand;
    return request;
}
