// The download thread against a real update host on loopback: the events it
// sends for each request, and the bytes they deliver, under each fault the
// host can inject.
#include "DownloadTestSupport.h"
#include "services/HttpDownloadThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

namespace {
// Drives the download thread through DownloadThreadRun against an UpdateHostProcess on loopback,
// serving bytes from PatternBytes with the fault options each case picks. It then checks the
// events the EventRecorder saw, the bytes it wrote and the Range headers the host logged. Most
// cases clear the recorder, start a fresh host, post a start request and sometimes control
// requests, then wait for the thread to end before reading anything. Two subclasses change the
// thread through its virtual hooks: one fails Connect once a shared atomic count runs out, the
// other shortens the retry pauses and the receive timeout. RepliesTo isolates the replies to one
// request by posting a sentinel request straight after it.
const wchar_t kPackage[] = L"/update/pkg.exe";
// Every event of a download started through StartRequest is expected to carry this id, and control
// requests naming it are answered with code 0.
constexpr int kId = 7;

// Returns the last `count` entries of `types`, or all of them when there are fewer. For example,
// {1,2,2,5,6} with count 2 gives {5,6}. The size check keeps `end() - count` from going before
// begin().
std::vector<int> Tail(const std::vector<int>& types, size_t count) {
    return types.size() < count ? types : std::vector<int>(types.end() - count, types.end());
}

// Connection attempts succeed `g_connectsLeft` times, then fail, so the
// retry sequences run without a broken network.
std::atomic<int> g_connectsLeft{0};

// Each Connect call takes one from g_connectsLeft. While the value before the decrement is
// positive, the real connection runs; otherwise kCodeNoConnection comes back without touching the
// network. The counter keeps going negative, so its final value tells how many calls failed.
class ScriptedConnectThread : public CHttpDownloadThread {
    // DECLARE_DYNCREATE and the matching IMPLEMENT_DYNCREATE let the class be created from its
    // CRuntimeClass, which is the form DownloadThreadRun and Download take.
    DECLARE_DYNCREATE(ScriptedConnectThread)

protected:
    int Connect() override {
        // fetch_sub returns the value before the decrement. With g_connectsLeft = 1, the first
        // call sees 1 and connects, and later calls see 0, -1, … and fail.
        if (g_connectsLeft.fetch_sub(1) > 0) return CHttpDownloadThread::Connect();
        return kCodeNoConnection;
    }
};
IMPLEMENT_DYNCREATE(ScriptedConnectThread, CHttpDownloadThread)

// The real thread with short pauses between attempts and a short receive
// timeout, so that many failures fit in a test.
class QuickRetryThread : public CHttpDownloadThread {
    DECLARE_DYNCREATE(QuickRetryThread)

protected:
    // Every pause is 50 ms whatever attempt number is passed, so a long run of failed attempts
    // adds little time.
    DWORD RetryPauseMillis(int) const override { return 50; }
    // A 2-second receive timeout lets the 20-second stall below time out well inside its 15-second
    // limit.
    DWORD ReceiveTimeoutMillis() const override { return 2000; }
};
IMPLEMENT_DYNCREATE(QuickRetryThread, CHttpDownloadThread)

// The offsets the requests asked from ("bytes=N-" gives N; -1 otherwise).
std::vector<int> RangeStarts(const std::vector<std::string>& ranges) {
    std::vector<int> starts;
    for (const std::string& range : ranges) {
        const bool open = range.compare(0, 6, "bytes=") == 0 && range.back() == '-';
        starts.push_back(open ? std::atoi(range.c_str() + 6) : -1);
    }
    return starts;
}

// The comparison adds 0 or 1 per event.
size_t Count(const std::vector<SeenEvent>& events, int type) {
    size_t n = 0;
    for (const SeenEvent& e : events) n += e.type == type;
    return n;
}

// Holds one EventRecorder for the whole test. Its events, types and written bytes accumulate, so
// looping tests call Clear before each case.
class DownloadThreadTest : public ::testing::Test {
protected:
    // Posts `request`, then a sentinel whose reply must be the next event:
    // what the request sent (perhaps nothing) lies between.
    std::vector<SeenEvent> RepliesTo(DownloadThreadRun& run,
                                     std::unique_ptr<DownloadRequest> request) {
        // Events before this index were already seen and can't belong to `request`.
        const size_t before = m_recorder.Events().size();
        run.Post(std::move(request));
        // A SetValue for a foreign id is used because the request table below shows it draws
        // exactly one reply.
        run.Post(ControlRequest(m_recorder.Window(), kRequestSetValue, kSentinelId));
        // EXPECT rather than ASSERT, so a timed-out wait still returns whatever replies did arrive
        // and the caller's own checks report the difference.
        EXPECT_TRUE(m_recorder.PumpUntil([&] { return SentinelSeenAfter(before); }));
        const auto& all = m_recorder.Events();
        std::vector<SeenEvent> replies(all.begin() + static_cast<long>(before), all.end());
        // Only the last event is dropped; the empty check covers a wait that ended with nothing
        // new.
        if (!replies.empty()) replies.pop_back();  // the sentinel's own reply
        return replies;
    }

    // Scans only from `before`, so a sentinel reply left by an earlier RepliesTo call on the same
    // recorder can't end this wait early.
    bool SentinelSeenAfter(size_t before) const {
        const auto& all = m_recorder.Events();
        for (size_t i = before; i < all.size(); ++i) {
            if (all[i].id == kSentinelId) return true;
        }
        return false;
    }

    // One whole download of `paths` from `host`; the thread must end.
    void Download(UpdateHostProcess& host, std::vector<std::wstring> paths, int bufferSize = 0,
                  int growTo = 0, int rangeStart = 0, int rangeEnd = -1,
                  CRuntimeClass* threadClass = nullptr) {
        // ASSERT here returns from Download only, and the caller's checks then fail on their own.
        ASSERT_NE(host.Port(), 0) << "the update host did not start";
        // The run lives only inside this helper; afterwards tests read only what the recorder
        // kept.
        DownloadThreadRun run(threadClass);
        // bufferSize 0 leaves the size to the thread, which gives 262144 in the delivery cases.
        // rangeEnd -1 asks for the open form "bytes=N-".
        run.Post(StartRequest(m_recorder.Window(), host.Port(), paths, bufferSize, rangeStart,
                              rangeEnd));
        // Posted right after the start. In the cases checked, the new size shows on every
        // delivery: a 300000-byte file grown from 32768 shows 65536 each time.
        if (growTo) run.Post(ControlRequest(m_recorder.Window(), kRequestGrowBuffer, kId, growTo));
        // No Quit is posted: after its last path the thread is expected to end by itself.
        ASSERT_TRUE(run.WaitEnded(m_recorder)) << "the download thread did not end";
    }

    // Differs from kId (7) and from 8, the foreign id in the request table, so its reply can't be
    // mistaken for one of theirs.
    static constexpr int kSentinelId = 99;
    EventRecorder m_recorder;
};

// ---- Requests -----------------------------------------------------------------

TEST_F(DownloadThreadTest, RequestsAreAnsweredByIdWithoutATransfer) {
    DownloadThreadRun run;
    const HWND window = m_recorder.Window();
    // An empty path list makes the task and nothing more: no connection, no event.
    EXPECT_TRUE(RepliesTo(run, StartRequest(window, 1, {})).empty());

    // Each row is one control request, aimed either at the task started above (kId) or at the
    // foreign id 8. It gives the event type and code of its single reply, or -1 for no reply. Row
    // order matters: the GrowBuffer rows run while the buffer is still 262144, so "the same size"
    // means that default, and Pause and Stop of the task come last.
    const struct {
        const char* what;
        int type;
        int id;
        int operand;
        int replyType;  // -1: no reply
        int replyCode;
    } cases[] = {
        {"Pause of another id", kRequestPause, 8, 0, 2, 5003},
        {"Stop of another id", kRequestStop, 8, 0, 3, 5003},
        {"SetValue of another id", kRequestSetValue, 8, 5, 4, 5003},
        {"GrowBuffer of another id", kRequestGrowBuffer, 8, 65536, 5, 5003},
        {"GrowBuffer to the same size", kRequestGrowBuffer, kId, 262144, -1, 0},
        {"GrowBuffer to a smaller size", kRequestGrowBuffer, kId, 32768, -1, 0},
        {"GrowBuffer past 8 MiB", kRequestGrowBuffer, kId, 8388609, -1, 0},
        {"GrowBuffer to 8 MiB", kRequestGrowBuffer, kId, 8388608, -1, 0},
        {"an unknown request type", 9, kId, 0, -1, 0},
        {"SetValue of the task", kRequestSetValue, kId, 5, 4, 0},
        {"Pause of the task", kRequestPause, kId, 0, 2, 0},
        {"Stop of the task", kRequestStop, kId, 0, 3, 0},
    };
    // All rows share one thread and one task, so each row sees the state the earlier rows left.
    for (const auto& c : cases) {
        const auto replies = RepliesTo(run, ControlRequest(window, c.type, c.id, c.operand));
        if (c.replyType < 0) {
            EXPECT_TRUE(replies.empty()) << c.what;
            continue;
        }
        // ASSERT ends the test on a wrong count, since replies[0] is read next.
        ASSERT_EQ(replies.size(), 1u) << c.what;
        const SeenEvent& r = replies[0];
        EXPECT_EQ(std::vector<int>({r.id, r.type, r.code}),
                  std::vector<int>({c.id, c.replyType, c.replyCode}))
            << c.what;
        // A control reply carries only id, type and code: every other number is zero and the path
        // is empty.
        EXPECT_EQ(std::vector<int>({r.tag, r.end, r.buffered, r.position, r.stepBytes}),
                  std::vector<int>(5, 0))
            << c.what;
        EXPECT_TRUE(r.path.empty()) << c.what;
    }

    // The thread never takes a second task, not even after Stop closed the first.
    auto second = StartRequest(window, 1, {kPackage});
    // A tag of its own shows that the refusal echoes the request's tag, where control replies
    // carry 0.
    second->tag = 1234;
    const auto refused = RepliesTo(run, std::move(second));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(std::vector<int>({refused[0].type, refused[0].code, refused[0].tag}),
              std::vector<int>({0, 5006, 1234}));
    // The refusal does not end the thread; it goes on taking requests.
    EXPECT_FALSE(run.Ended());
}

// ---- Whole transfers -------------------------------------------------------------

TEST_F(DownloadThreadTest, DeliversEveryByteOneBufferLoadAtATime) {
    // `buffer` follows from the rows. Sizes outside 32768..8388608 fall back to 262144, and growth
    // takes effect only upward and never past 8388608.
    const struct {
        const char* what;
        int startSize;
        int growTo;
        size_t fileSize;
        int buffer;  // the size the deliveries show
    } cases[] = {
        {"no size asked for", 0, 0, 300000, 262144},
        {"just below the smallest", 32767, 0, 300000, 262144},
        {"just above the largest", 8388609, 0, 300000, 262144},
        {"the smallest", 32768, 0, 300000, 32768},
        {"the largest", 8388608, 0, 300000, 8388608},
        {"grown", 32768, 65536, 300000, 65536},
        {"not shrunk", 65536, 32768, 300000, 65536},
        {"not grown past the largest", 32768, 8388609, 300000, 32768},
        {"an exact multiple of the buffer", 32768, 0, 65536, 32768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_recorder.Clear();
        const std::string served = PatternBytes(c.fileSize);
        // A fresh host per case, so host.Ranges() holds only this case's requests.
        UpdateHostProcess host({{"/update/pkg.exe", served}});
        Download(host, {kPackage}, c.startSize, c.growTo);

        EXPECT_EQ(m_recorder.Written().size(), served.size());
        // The size check before this line reports the counts. Putting == inside EXPECT_TRUE keeps
        // gtest from printing both byte strings on a mismatch.
        EXPECT_TRUE(m_recorder.Written() == served);
        const auto types = m_recorder.Types();
        // The two opening events and the two closing ones make at least four.
        ASSERT_GE(types.size(), 4u);
        EXPECT_EQ(std::vector<int>(types.begin(), types.begin() + 2), std::vector<int>({1, 2}));
        EXPECT_EQ(Tail(types, 2), std::vector<int>({5, 6}));
        for (const SeenEvent& e : m_recorder.Events()) {
            EXPECT_EQ(std::vector<int>({e.id, e.tag, e.reserved}),
                      std::vector<int>({kId, 1000, 0}));
            if (e.type == kEventBufferFull) {
                EXPECT_EQ(e.buffered, c.buffer);
            }
            if (e.type == kEventRangeDone) {
                // The remainder held at the end of the body. For example, 300000 % 262144 = 37856.
                // For the exact multiple, 65536 % 32768 = 0, so the last part carries nothing
                // held.
                EXPECT_EQ(e.buffered, static_cast<int>(c.fileSize % c.buffer));
                EXPECT_EQ(e.position, static_cast<int>(c.fileSize));
                EXPECT_EQ(e.path, kPackage);
            }
        }
        // The first event has code 200 and no path. The second carries the path and the range end,
        // which for an open range from 0 is the file size. The last has all zeros.
        const SeenEvent& connected = m_recorder.Events().front();
        EXPECT_EQ(connected.code, 200);
        EXPECT_TRUE(connected.path.empty());
        const SeenEvent& headers = m_recorder.Events()[1];
        EXPECT_EQ(std::vector<int>({headers.code, headers.end}),
                  std::vector<int>({0, static_cast<int>(c.fileSize)}));
        EXPECT_EQ(headers.path, kPackage);
        const SeenEvent& finished = m_recorder.Events().back();
        EXPECT_EQ(std::vector<int>({finished.code, finished.end, finished.buffered,
                                    finished.position, finished.stepBytes}),
                  std::vector<int>(5, 0));
        EXPECT_TRUE(finished.path.empty());
        // One request only: nothing was retried, and the range was open from byte 0.
        EXPECT_EQ(host.Ranges(), std::vector<std::string>({"bytes=0-"}));
    }
}

TEST_F(DownloadThreadTest, RangesAreAskedForInTheirTwoForms) {
    const std::string served = PatternBytes(5000);
    // An end of -1 gives the open form. Any other end gives the closed form, which is inclusive,
    // so 0-99 is 100 bytes.
    const struct {
        int start;
        int end;
        const char* header;
        size_t length;
    } cases[] = {
        {0, -1, "bytes=0-", 5000},
        {0, 99, "bytes=0-99", 100},
        {1000, -1, "bytes=1000-", 4000},
        {1000, 1999, "bytes=1000-1999", 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        m_recorder.Clear();
        UpdateHostProcess host({{"/update/pkg.exe", served}});
        Download(host, {kPackage}, 0, 0, c.start, c.end);
        EXPECT_EQ(host.Ranges(), std::vector<std::string>({c.header}));
        const std::string& written = m_recorder.Written();
        // Deliveries land at their file offsets, so the recorded bytes reach start + length: 1000
        // + 1000 = 2000 for bytes=1000-1999. Only the part from `start` is compared.
        ASSERT_EQ(written.size(), c.start + c.length);
        EXPECT_TRUE(written.substr(c.start) == served.substr(c.start, c.length));
        // The second event's end is the exclusive end offset, start + length, not the length
        // itself.
        EXPECT_EQ(m_recorder.Events()[1].end, static_cast<int>(c.start + c.length));
    }
}

TEST_F(DownloadThreadTest, AMissingPathIsDroppedAndTheNextOneFetched) {
    const std::string served = PatternBytes(70000);
    UpdateHostProcess host({{"/update/pkg.exe", served}});
    Download(host, {L"/update/missing.exe", kPackage});
    const auto types = m_recorder.Types();
    ASSERT_GE(types.size(), 5u);
    // One second event per path: the first has 404 and the missing path, the second has code 0 for
    // the package, and the package's download then runs as usual.
    EXPECT_EQ(std::vector<int>(types.begin(), types.begin() + 3), std::vector<int>({1, 2, 2}));
    EXPECT_EQ(Tail(types, 2), std::vector<int>({5, 6}));
    EXPECT_EQ(m_recorder.Events()[1].code, 404);
    EXPECT_EQ(m_recorder.Events()[1].path, L"/update/missing.exe");
    EXPECT_EQ(m_recorder.Events()[2].code, 0);
    EXPECT_TRUE(m_recorder.Written() == served);
}

TEST_F(DownloadThreadTest, AnErrorStatusDropsThePathAndTheThreadEndsAfterEventSix) {
    const struct {
        const char* fault;
        int code;
    } cases[] = {{"404", 404}, {"5xx", 503}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        m_recorder.Clear();
        UpdateHostProcess host({{"/update/pkg.exe", "x"}}, {"--fault", c.fault});
        Download(host, {kPackage});
        // With the only path dropped there is nothing to fetch. The thread sends 1, 2, 6 and ends,
        // with no delivery and no retry, as the single logged range shows.
        EXPECT_EQ(m_recorder.Types(), std::vector<int>({1, 2, 6}));
        EXPECT_EQ(m_recorder.Events()[1].code, c.code);
        EXPECT_TRUE(m_recorder.Written().empty());
        EXPECT_EQ(host.Ranges(), std::vector<std::string>({"bytes=0-"}));
    }
}

TEST_F(DownloadThreadTest, APartThatIsNotTheOneAskedForIsRefused) {
    const std::string served = PatternBytes(50000);
    UpdateHostProcess host({{"/update/pkg.exe", served}}, {"--fault", "wrong-range"});
    // Asked from byte 1000, answered with bytes 0- as 206.
    Download(host, {kPackage}, 0, 0, 1000);
    // The mismatched 206 answer is refused with kCodeBadLength on the second event, as for an
    // unusable length, and nothing is written.
    EXPECT_EQ(m_recorder.Types(), std::vector<int>({1, 2, 6}));
    EXPECT_EQ(m_recorder.Events()[1].code, kCodeBadLength);
    EXPECT_TRUE(m_recorder.Written().empty());
}

TEST_F(DownloadThreadTest, LengthsAreTakenFromTheHeadersOrTheAnswerIsRefused) {
    const std::string served = PatternBytes(50000);
    // An empty `types` skips the sequence check for the accepted case, whose event count depends
    // on how many deliveries the body takes.
    const struct {
        const char* what;
        std::vector<std::string> options;
        std::vector<int> types;
        int headersCode;
        bool complete;
    } cases[] = {
        // Nothing says where the body ends: never taken for an empty file.
        {"no length header", {"--fault", "no-length"}, {1, 2, 6}, kCodeBadLength, false},
        {"only Content-Range", {"--fault", "content-range-only"}, {}, 0, true},
        {"2 GiB", {"--fault", "huge-length"}, {1, 2, 6}, kCodeBadLength, false},
        {"beyond 64 bits",
         {"--fault", "huge-length", "--length", "99999999999999999999999"},
         {1, 2, 6},
         kCodeBadLength,
         false},
        {"no digits",
         {"--fault", "garbage-length", "--length", "abc"},
         {1, 2, 6},
         kCodeBadLength,
         false},
        {"negative",
         {"--fault", "garbage-length", "--length", "-5"},
         {1, 2, 6},
         kCodeBadLength,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_recorder.Clear();
        UpdateHostProcess host({{"/update/pkg.exe", served}}, c.options);
        Download(host, {kPackage});
        if (!c.types.empty()) {
            EXPECT_EQ(m_recorder.Types(), c.types);
        }
        ASSERT_GE(m_recorder.Events().size(), 2u);
        EXPECT_EQ(m_recorder.Events()[1].code, c.headersCode);
        if (c.complete) {
            EXPECT_TRUE(m_recorder.Written() == served);
        } else {
            EXPECT_TRUE(m_recorder.Written().empty());
        }
    }
}

// ---- Broken transfers --------------------------------------------------------------

TEST_F(DownloadThreadTest, ABrokenTransferResumesAndLosesNoByte) {
    const std::string served = PatternBytes(600000);
    // Each row interrupts or stalls the body after some bytes. Every case must still write the
    // whole file and close with 5, 6, which holds only if each resume picks up at the right
    // offset. The last row cuts exactly at 262144, the default buffer size.
    const struct {
        const char* what;
        std::vector<std::string> options;
    } cases[] = {
        {"a clean close after 100000 bytes", {"--fault", "close-after", "--after", "100000"}},
        {"a reset after 100000 bytes", {"--fault", "reset", "--after", "100000", "--times", "1"}},
        {"a two-second stall", {"--fault", "stall", "--after", "100000", "--stall", "2"}},
        {"a close on the first buffer-load's edge",
         {"--fault", "close-after", "--after", "262144"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_recorder.Clear();
        UpdateHostProcess host({{"/update/pkg.exe", served}}, c.options);
        Download(host, {kPackage});
        EXPECT_EQ(m_recorder.Written().size(), served.size());
        EXPECT_TRUE(m_recorder.Written() == served);
        EXPECT_EQ(Tail(m_recorder.Types(), 2), std::vector<int>({5, 6}));
    }
}

TEST_F(DownloadThreadTest, AnEarlyEndDeliversTheHeldBytesThenAsksForTheRest) {
    const std::string served = PatternBytes(300000);
    UpdateHostProcess host({{"/update/pkg.exe", served}},
                           {"--fault", "close-after", "--after", "100000"});
    Download(host, {kPackage});
    // Exactly two requests; the resume asks from 100000, the first byte not yet delivered.
    EXPECT_EQ(host.Ranges(), std::vector<std::string>({"bytes=0-", "bytes=100000-"}));
    const auto& events = m_recorder.Events();
    size_t failed = 0;
    while (failed < events.size() && events[failed].type != kEventReadFailed) ++failed;
    ASSERT_LT(failed, events.size());
    EXPECT_EQ(events[failed].code, 0x400000);
    ASSERT_GE(failed, 1u);
    // Nothing held is left for the resumed request to overwrite or skip.
    EXPECT_EQ(events[failed - 1].type, kEventBufferFull);
    // The 100000 bytes held when the body ended go out in a delivery of their own just before the
    // failure, which then reports 0 held.
    EXPECT_EQ(events[failed - 1].buffered, 100000);
    EXPECT_EQ(events[failed].buffered, 0);
    ASSERT_LT(failed + 1, events.size());
    // Right after the failure comes the reconnection, type 1 with code 200.
    EXPECT_EQ(std::vector<int>({events[failed + 1].type, events[failed + 1].code}),
              std::vector<int>({1, 200}));
    EXPECT_TRUE(m_recorder.Written() == served);
}

TEST_F(DownloadThreadTest, ALinkThatResetsAgainAndAgainResumesFromTheLastByteEachTime) {
    const std::string served = PatternBytes(350000);
    // Every request is reset after 100000 bytes of its body.
    UpdateHostProcess host({{"/update/pkg.exe", served}},
                           {"--fault", "reset", "--after", "100000"});
    // QuickRetryThread keeps the many retries short against a host that resets every request.
    Download(host, {kPackage}, 0, 0, 0, -1, RUNTIME_CLASS(QuickRetryThread));
    EXPECT_TRUE(m_recorder.Written() == served);
    EXPECT_EQ(Tail(m_recorder.Types(), 2), std::vector<int>({5, 6}));
    const std::vector<int> starts = RangeStarts(host.Ranges());
    // 350000 bytes at 100000 per request need at least four requests: from 0, then three resumes.
    ASSERT_GE(starts.size(), 4u);
    EXPECT_EQ(starts.front(), 0);
    for (size_t i = 1; i < starts.size(); ++i) {
        // Never from the first byte again, never a byte twice.
        EXPECT_GT(starts[i], starts[i - 1]) << i;
    }
    // Each reset was reported with WinInet's cause, the held bytes first.
    for (const SeenEvent& e : m_recorder.Events()) {
        if (e.type == kEventReadFailed) {
            EXPECT_EQ(e.buffered, 0);
        }
    }
    // One failure per resume: every request but the last was reset.
    EXPECT_EQ(Count(m_recorder.Events(), kEventReadFailed), starts.size() - 1);
}

TEST_F(DownloadThreadTest, AStallPastTheReceiveTimeoutResumesWhereItStopped) {
    const std::string served = PatternBytes(300000);
    UpdateHostProcess host({{"/update/pkg.exe", served}}, {"--fault", "stall", "--after", "100000",
                                                           "--stall", "20", "--times", "1"});
    // Unsigned DWORD subtraction keeps the elapsed time right even if the tick count wraps once.
    const DWORD start = GetTickCount();
    Download(host, {kPackage}, 0, 0, 0, -1, RUNTIME_CLASS(QuickRetryThread));
    EXPECT_LT(GetTickCount() - start, 15000u) << "the stall was waited out, not timed out";
    EXPECT_TRUE(m_recorder.Written() == served);
    // From the last byte that came: WinInet may still hold part of a read
    // block when the timeout strikes.
    const std::vector<int> starts = RangeStarts(host.Ranges());
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0], 0);
    // Together these place the resume at most 4096 bytes before the stall point and never past it.
    // For example, 98000 passes, while 95000 or 100001 would not.
    EXPECT_GT(starts[1], 100000 - 4096);
    EXPECT_LE(starts[1], 100000);
}

TEST_F(DownloadThreadTest, AWholeFileForAResumedRangeStartsTheFileAgainNeverAppends) {
    const std::string served = PatternBytes(300000);
    // Like a proxy that drops Range: 200 and the whole file every time; the
    // first answer is cut after 100000 bytes.
    UpdateHostProcess host({{"/update/pkg.exe", served}},
                           {"--fault", "ignore-range", "--after", "100000"});
    Download(host, {kPackage}, 0, 0, 0, -1, RUNTIME_CLASS(QuickRetryThread));
    // The resume still asks from 100000. The host answers with the whole file as 200, and the
    // thread takes that body from byte 0.
    EXPECT_EQ(host.Ranges(), std::vector<std::string>({"bytes=0-", "bytes=100000-"}));
    EXPECT_EQ(m_recorder.Written().size(), served.size());
    EXPECT_TRUE(m_recorder.Written() == served);
    std::vector<int> headerPositions;
    for (const SeenEvent& e : m_recorder.Events()) {
        if (e.type == kEventHeaders) {
            headerPositions.push_back(e.position);
            // Each answer is the full file, so both headers events give 300000 as the end.
            EXPECT_EQ(e.end, static_cast<int>(served.size()));
        }
    }
    // The window learns the body starts at byte 0 again.
    EXPECT_EQ(headerPositions, std::vector<int>({0, 0}));
    // The event just before the closing one is type 5 at position 300000. The bytes were counted
    // once, not 100000 + 300000.
    const SeenEvent& done = m_recorder.Events()[m_recorder.Events().size() - 2];
    EXPECT_EQ(std::vector<int>({done.type, done.position, done.end}),
              std::vector<int>({5, 300000, 300000}));
}

TEST_F(DownloadThreadTest, AHostThatVanishesEndsInTheFailureEventWithTheHeldBytesDelivered) {
    const std::string served = PatternBytes(300000);
    UpdateHostProcess host({{"/update/pkg.exe", served}},
                           {"--fault", "vanish", "--after", "100000"});
    Download(host, {kPackage}, 0, 0, 0, -1, RUNTIME_CLASS(QuickRetryThread));
    const auto& events = m_recorder.Events();
    ASSERT_FALSE(events.empty());
    // The run ends on a read failure with 0x800000, the same code the reconnection case below
    // looks for, and no finish is seen.
    EXPECT_EQ(std::vector<int>({events.back().type, events.back().code}),
              std::vector<int>({kEventReadFailed, 0x800000}));
    EXPECT_FALSE(m_recorder.Saw(kEventFinished, 0));
    // Six failures in a row: the reset, then five refused requests.
    EXPECT_EQ(Count(events, kEventReadFailed), 7u);
    const std::string& written = m_recorder.Written();
    EXPECT_GT(written.size(), 0u);
    EXPECT_TRUE(written == served.substr(0, written.size()));
    // Only the first request reached the host; nothing logged a later range.
    EXPECT_EQ(RangeStarts(host.Ranges()), std::vector<int>({0}));
}

TEST_F(DownloadThreadTest, AHostThatNeverAnswersEndsInAFailedConnectionWithinAMinute) {
    // The port is bound but never listens: every connection is refused.
    UpdateHostProcess host({{"/update/pkg.exe", "x"}}, {"--fault", "refuse"});
    const DWORD start = GetTickCount();
    Download(host, {kPackage});
    EXPECT_LT(GetTickCount() - start, 60000u);
    const auto types = m_recorder.Types();
    ASSERT_GE(types.size(), 3u);
    // WinInet connects only when the request goes out, so the first
    // connection "succeeds"; each refused request is reported, then the end.
    EXPECT_EQ(m_recorder.Events().front().code, 200);
    // Six refused requests, then a final connect event with 500, all inside 60000 ms at the
    // thread's default pauses.
    EXPECT_EQ(Count(m_recorder.Events(), kEventReadFailed), 6u);
    EXPECT_EQ(std::vector<int>({m_recorder.Events().back().type, m_recorder.Events().back().code}),
              std::vector<int>({kEventConnect, 500}));
    EXPECT_FALSE(m_recorder.Saw(kEventFinished, 0));
}

TEST_F(DownloadThreadTest, PauseAndStopHaltTheTransferForGood) {
    // 2000000 bytes with a stall after 40000 keep the body unfinished when the control request
    // arrives, so Pause and Stop act mid-transfer.
    const std::string served = PatternBytes(2000000);
    for (const int type : {kRequestPause, kRequestStop}) {
        SCOPED_TRACE(type == kRequestPause ? "Pause" : "Stop");
        m_recorder.Clear();
        UpdateHostProcess host({{"/update/pkg.exe", served}},
                               {"--fault", "stall", "--after", "40000", "--stall", "2"});
        ASSERT_NE(host.Port(), 0);
        DownloadThreadRun run;
        run.Post(StartRequest(m_recorder.Window(), host.Port(), {kPackage}, 32768));
        // Waits only for the headers event, so the control request lands while the body is still
        // flowing or stalled.
        ASSERT_TRUE(m_recorder.PumpUntil([&] { return m_recorder.Saw(kEventHeaders, 0); }));
        const auto replies = RepliesTo(run, ControlRequest(m_recorder.Window(), type, kId));
        ASSERT_FALSE(replies.empty());
        // Transfer events may still come before the request is handled,
        // none after its reply.
        EXPECT_EQ(std::vector<int>({replies.back().type, replies.back().code}),
                  std::vector<int>({type, 0}));
        // An unknown type 9 draws no reply of its own. An empty result therefore also shows that
        // no transfer event came after the halt.
        EXPECT_TRUE(RepliesTo(run, ControlRequest(m_recorder.Window(), 9, kId)).empty());
        // As the request table shows, the thread stays alive after Pause or Stop, so it is told to
        // quit.
        run.Quit();
        ASSERT_TRUE(run.WaitEnded(m_recorder));
        EXPECT_FALSE(m_recorder.Saw(kEventRangeDone, 0));
        EXPECT_FALSE(m_recorder.Saw(kEventFinished, 0));
        // Whatever was delivered, held bytes included, lies where it belongs.
        const std::string& written = m_recorder.Written();
        EXPECT_LT(written.size(), served.size());
        EXPECT_TRUE(written == served.substr(0, written.size()));
    }
}

// ---- Connection failures -------------------------------------------------------------

TEST_F(DownloadThreadTest, FiveFailedConnectionsAtStartEndTheThreadWithoutEventSix) {
    // Zero makes every Connect fail from the first call.
    g_connectsLeft = 0;
    DownloadThreadRun run(RUNTIME_CLASS(ScriptedConnectThread));
    run.Post(StartRequest(m_recorder.Window(), 1, {kPackage}));
    ASSERT_TRUE(run.WaitEnded(m_recorder));
    // Only the connect event, with 500, is sent: there is no event 6.
    EXPECT_EQ(m_recorder.Types(), std::vector<int>({1}));
    EXPECT_EQ(m_recorder.Events()[0].code, 500);
    // Together the two checks pin the counter at exactly -5, which means five Connect calls, all
    // failed.
    EXPECT_LE(g_connectsLeft.load(), -5);
    EXPECT_GE(g_connectsLeft.load(), -5);
}

TEST_F(DownloadThreadTest, FailedReconnectionsEndTheThreadAndTheHeldBytesStillArrive) {
    const std::string served = PatternBytes(300000);
    UpdateHostProcess host({{"/update/pkg.exe", served}},
                           {"--fault", "reset", "--after", "100000", "--times", "1"});
    ASSERT_NE(host.Port(), 0);
    // One real connection for the first request; every reconnection after the reset fails.
    g_connectsLeft = 1;
    DownloadThreadRun run(RUNTIME_CLASS(ScriptedConnectThread));
    run.Post(StartRequest(m_recorder.Window(), host.Port(), {kPackage}));
    ASSERT_TRUE(run.WaitEnded(m_recorder));
    const auto& events = m_recorder.Events();
    ASSERT_GE(events.size(), 3u);
    EXPECT_FALSE(m_recorder.Saw(kEventFinished, 0));
    size_t gaveUp = 0;
    while (gaveUp < events.size() && events[gaveUp].code != 0x800000) ++gaveUp;
    ASSERT_LT(gaveUp, events.size());
    EXPECT_EQ(events[gaveUp].type, kEventReadFailed);
    EXPECT_TRUE(events[gaveUp].path.empty());
    // Held bytes, if the failed read left any, come from the exit, last.
    if (events[gaveUp].buffered > 0) {
        ASSERT_EQ(gaveUp + 2, events.size());
        EXPECT_EQ(events.back().type, kEventBufferFull);
        EXPECT_EQ(events.back().buffered, events[gaveUp].buffered);
    } else {
        EXPECT_EQ(gaveUp + 1, events.size());
    }
    const std::string& written = m_recorder.Written();
    EXPECT_GT(written.size(), 0u);
    EXPECT_TRUE(written == served.substr(0, written.size()));
}
}  // namespace
