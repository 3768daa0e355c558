/*
 * Runs a render sub-process. Run reads the channel name and browser id from the command line,
 * connects, registers the render thread, sends a hello and runs that thread's loop until it quits.
 * OnFrame decodes each incoming frame on the channel thread into a closure and posts it to the
 * render thread, which updates the RenderBrowser and its frames and writes replies back over the
 * channel. A quit message or a closed channel ends the loop, and Run then closes the browser and
 * stops the channel.
 */
#include "cef/backend/RenderProcess.h"

#include "cef/CefTesting.h"
#include "cef/backend/FunctionTask.h"
#include "cef/backend/ProcessMessageImpl.h"
#include "cef/backend/ThreadRegistry.h"
#include "cef/backend/V8ValueImpl.h"
#include "cef/backend/WireValues.h"

#include <cstdio>

namespace cefimpl {
namespace {

using cefimpl::ScriptArg;

// Writes a line tagged with this process id to stderr and flushes it at once.
void Complain(const std::string& text) {
    fprintf(stderr, "engine(render %lu): %s\n", GetCurrentProcessId(), text.c_str());
    fflush(stderr);
}

// Maps a decoded script argument to a V8 value; any kind not listed becomes undefined.
CefRefPtr<CefV8Value> ToV8(const ScriptArg& arg) {
    switch (arg.kind) {
        case ScriptArg::kNull:
            return CefV8Value::CreateNull();
        case ScriptArg::kBool:
            return CefV8Value::CreateBool(arg.boolValue);
        case ScriptArg::kInt:
            return CefV8Value::CreateInt(arg.intValue);
        case ScriptArg::kDouble:
            return CefV8Value::CreateDouble(arg.doubleValue);
        case ScriptArg::kString:
            return CefV8Value::CreateString(arg.stringValue);
        default:
            return CefV8Value::CreateUndefined();
    }
}

// Builds the bytes SendGarbage writes, chosen by kind, and any other kind takes the default case.
// This is reached only with test hooks, because OnFrame rejects kSendGarbage otherwise.
std::string MalformedGarbage(int kind) {
    switch (kind) {
        case cef_testing::kGarbageOversized:
            return std::string("\xF0\xFF\xFF\x7F", 4) + "never this long";
        case cef_testing::kGarbageUnknownType:
            return std::string("\x03\x00\x00\x00\xEE\x01\x02", 7);
        default: {
            // A process message whose name claims 1000 units and has one.
            WireWriter writer(WireType::kToBrowser);
            writer.U32(1000).U8('x').U8(0);
            return writer.Frame();
        }
    }
}

}  // namespace

// A null app leaves m_handler null, and every handler call below is then skipped.
RenderProcess::RenderProcess(CefRefPtr<CefApp> app, CefRefPtr<CefCommandLine> commandLine)
    : m_commandLine(commandLine), m_handler(app ? app->GetRenderProcessHandler() : nullptr) {}

int RenderProcess::Run() {
    std::wstring channel = m_commandLine->GetSwitchValue("engine-channel").ToWString();
    // _wtoi yields 0 for a missing or non-numeric value, which the check below rejects along with
    // negative ids.
    int browserId = _wtoi(m_commandLine->GetSwitchValue("engine-browser-id").ToWString().c_str());
    m_testHooks = m_commandLine->HasSwitch("engine-test-hooks");
    if (channel.empty() || browserId <= 0) {
        Complain("started without --engine-channel and --engine-browser-id");
        return 1;
    }
    // Connect only opens the pipe; reading begins with Start below.
    m_channel = PipeChannel::Connect(channel, *this);
    if (!m_channel) {
        Complain("cannot open the channel to the browser process");
        return 1;
    }
    // The browser and its frames send through Send, which fails once the channel is closed.
    m_browser =
        new RenderBrowser(browserId, [this](const std::string& frame) { return Send(frame); });
    // The render thread takes tasks before the first frame can arrive.
    if (!m_thread.AttachToCurrentThread()) {
        Complain("the render thread cannot start");
        return 1;
    }
    ThreadRegistry::Register(TID_RENDERER, &m_thread);
    WireWriter hello(WireType::kHello);
    hello.U32(GetCurrentProcessId()).Str(m_commandLine->GetCommandLineString().ToString16());
    // Send only queues, so the hello is written once the channel thread runs.
    Send(hello.Frame());
    // If Start fails the loop never runs, and teardown follows at once with exit code 0.
    if (m_channel->Start()) m_thread.RunLoop();
    ThreadRegistry::Unregister(TID_RENDERER);
    // Closing the browser ends every frame's context and clears its sender before the channel
    // stops.
    m_browser->Close();
    m_channel->Stop();
    return 0;
}

bool RenderProcess::Send(const std::string& frame) { return m_channel && m_channel->Send(frame); }

CefRefPtr<RenderFrame> RenderProcess::Frame(int index) { return m_browser->FrameAt(index); }

// ---- Channel thread: decoding ------------------------------------------------

std::string RenderProcess::OnFrame(const std::string& payload) {
    // Decodes the type and fields on the channel thread but does the work on the render thread
    // through a posted closure. Fields are copied into the closure, so they outlive the payload. A
    // non-empty return closes the channel.
    WireReader reader(payload);
    auto type = static_cast<WireType>(reader.U8());
    std::function<void()> work;
    switch (type) {
        case WireType::kContextCreated: {
            int64_t id = reader.I64();
            int index = reader.I32();
            CefString name = reader.Str();
            reader.Bool();  // main: the index says it already
            CefString url = reader.Str();
            work = [=] { ContextCreated(id, index, name, url); };
            break;
        }
        case WireType::kToRender: {
            CefString name = reader.Str();
            CefRefPtr<CefListValueImpl> list = ReadList(reader);
            CefRefPtr<CefProcessMessage> message = new CefProcessMessageImpl(name, list);
            work = [=] { ProcessMessage(message); };
            break;
        }
        case WireType::kCallFunction: {
            int index = reader.I32();
            CefString name = reader.Str();
            std::vector<ScriptArg> args = ReadScriptArgs(reader);
            work = [=] { CallFunction(index, name, args); };
            break;
        }
        case WireType::kFocusElement: {
            int index = reader.I32();
            bool element = reader.Bool();
            bool hasTitle = reader.Bool();
            CefString title = reader.Str();
            work = [=] {
                // A focus message for a frame not yet prepared is dropped, and the focused index
                // stays unchanged.
                if (CefRefPtr<RenderFrame> frame = Frame(index)) {
                    frame->Focus(element, hasTitle, title);
                    m_browser->SetFocusedFrame(index);
                }
            };
            break;
        }
        case WireType::kSetHasBody: {
            int index = reader.I32();
            bool hasBody = reader.Bool();
            work = [=] {
                if (CefRefPtr<RenderFrame> frame = Frame(index)) frame->SetHasBody(hasBody);
            };
            break;
        }
        case WireType::kQueryBody: {
            int index = reader.I32();
            CefString name = reader.Str();
            work = [=] { QueryBody(index, name); };
            break;
        }
        case WireType::kSendGarbage: {
            // Without test hooks this type is answered exactly like an unknown one.
            if (!m_testHooks) return "unknown message type " + std::to_string(int(type));
            int kind = reader.I32();
            work = [=] { SendGarbage(kind); };
            break;
        }
        case WireType::kQuit:
            // Quit is requested before the trailing check, so even a malformed quit message stops
            // the render loop.
            m_thread.Quit();
            return reader.Finish() ? std::string() : "malformed quit message";
        default:
            return "unknown message type " + std::to_string(static_cast<int>(type));
    }
    // When Finish fails, nothing is posted and the channel closes.
    if (!reader.Finish()) return "malformed message of type " + std::to_string(int(type));
    m_thread.Post(new FunctionTask(std::move(work)));
    return std::string();
}

void RenderProcess::OnClosed(const ChannelEnd& end) {
    // A normal stop or a peer that went away is not logged; any other end is logged with its
    // detail.
    if (end.kind != ChannelEnd::kStopped && end.kind != ChannelEnd::kPeerGone) {
        Complain("channel closed: " + end.detail);
    }
    // Without its browser process a render process has nothing to do.
    m_thread.Quit();
}

// ---- Render thread ------------------------------------------------------------

void RenderProcess::ContextCreated(int64_t id, int index, const CefString& name,
                                   const CefString& url) {
    // PrepareFrame returns null for an index out of range and NewDocument returns null for a
    // closed frame; either way the handler is not told.
    CefRefPtr<RenderFrame> frame = m_browser->PrepareFrame(index, id, name);
    CefRefPtr<CefV8ContextImpl> context = frame ? frame->NewDocument(url) : nullptr;
    if (!context) return;
    if (m_handler) m_handler->OnContextCreated(m_browser.get(), frame.get(), context.get());
    // A real browser's page calls these through the backend, which must
    // learn their names to offer them to the page.
    std::vector<std::u16string> names = context->Global()->FunctionNames();
    WireWriter writer(WireType::kGlobalFunctions);
    // Reply layout is the frame index, the count, then each name, e.g. two functions give I32
    // index, U32 2, Str, Str.
    writer.I32(index).U32(static_cast<uint32_t>(names.size()));
    for (const std::u16string& name : names) writer.Str(name);
    Send(writer.Frame());
}

void RenderProcess::ProcessMessage(CefRefPtr<CefProcessMessage> message) {
    if (m_handler) m_handler->OnProcessMessageReceived(m_browser.get(), PID_BROWSER, message);
}

void RenderProcess::CallFunction(int index, const CefString& name,
                                 const std::vector<ScriptArg>& args) {
    std::u16string outcome;
    CefRefPtr<RenderFrame> frame = Frame(index);
    CefRefPtr<CefV8Context> context = frame ? frame->GetV8Context() : nullptr;
    CefRefPtr<CefV8Value> global = context ? context->GetGlobal() : nullptr;
    CefRefPtr<CefV8Value> function = global ? global->GetValue(name) : nullptr;
    // Outcomes in order: no-frame for an empty index, no-function when there is no context or no
    // callable handler, otherwise the handler's result or exception.
    if (!frame) {
        outcome = u"no-frame";
    } else if (!function || !function->IsFunction() || !function->GetFunctionHandler()) {
        outcome = u"no-function";
    } else {
        CefV8ValueList values;
        for (const ScriptArg& arg : args) values.push_back(ToV8(arg));
        CefRefPtr<CefV8Value> retval;
        CefString exception;
        bool handled = function->GetFunctionHandler()->Execute(function->GetFunctionName(), global,
                                                               values, retval, exception);
        // A non-empty exception wins over the handled flag.
        if (!exception.empty()) {
            outcome = u"exception: " + exception.ToString16();
        } else {
            outcome = handled ? u"handled" : u"not-handled";
        }
    }
    WireWriter writer(WireType::kScriptResult);
    writer.I32(index).Str(name.ToString16()).Str(outcome);
    Send(writer.Frame());
}

void RenderProcess::QueryBody(int index, const CefString& name) {
    CefRefPtr<RenderFrame> frame = Frame(index);
    CefString value;
    // hasBody is false both for a missing frame and for a frame without a body, and the value is
    // then empty.
    bool hasBody = frame && frame->ReadBodyAttribute(name, value);
    WireWriter writer(WireType::kBodyAttribute);
    writer.I32(index).Str(name.ToString16()).Bool(hasBody).Str(value.ToString16());
    Send(writer.Frame());
}

void RenderProcess::SendGarbage(int kind) { Send(MalformedGarbage(kind)); }

}  // namespace cefimpl
