/*
 * Turns one automation request line into one answer line. Answer splits the line at single spaces,
 * looks the first token up in a fixed command table and gives the rest to that command's handler
 * through an Arguments reader. Handlers read their arguments in order; a bad or missing token
 * fails the reader for good, and the cef_testing operation runs only when every read worked and no
 * token is left over. Texts travel as "=" followed by percent-escaped WTF-8, written by EncodeText
 * and read by DecodeText. Answers are "ok" with values, "fail" when the operation returned false,
 * or "error" with an encoded message for a malformed request.
 */
#include "cef/backend/AutomationProtocol.h"

#include "cef/CefTesting.h"
#include "cef/backend/Utf8Codec.h"
#include "text/PercentCodec.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <vector>

namespace cefimpl {
namespace {

using cef_testing::DownloadProgress;
using cef_testing::ScriptArg;

// A token counts only if strtoll consumes all of it: "12" gives 12, while "12x" or "" fail. Tokens
// over 20 characters are refused before conversion; 20 is enough for a signed 64-bit value with
// its sign, such as -9223372036854775808.
bool ParseLong(const std::string& text, long long& value) {
    if (text.empty() || text.size() > 20) return false;
    char* end = nullptr;
    value = strtoll(text.c_str(), &end, 10);
    return end && *end == '\0';
}

// The arguments of one request, read in order. A bad or missing argument
// fails the reader for good; the request is then answered with an error.
class Arguments {
public:
    explicit Arguments(std::vector<std::string> tokens) : m_tokens(std::move(tokens)) {}

    bool Ok() const { return m_ok; }
    bool AtEnd() const { return m_next >= m_tokens.size(); }
    // Ok says only that every read so far worked; Finish also needs every token consumed, so one
    // extra trailing token turns the request into an error.
    bool Finish() const { return m_ok && AtEnd(); }

    // A failed parse still returns 0 so the caller can keep reading; the failure shows only
    // through Ok and Finish.
    long long Number() {
        long long value = 0;
        if (!ParseLong(Next(), value)) m_ok = false;
        return value;
    }
    int Int() { return static_cast<int>(Number()); }
    // Only the exact tokens "0" and "1" are flags; "2" or "true" fail the reader and read as
    // false.
    bool Flag() {
        std::string token = Next();
        if (token != "0" && token != "1") m_ok = false;
        return token == "1";
    }
    // The token must start with "="; "=" alone yields the empty text.
    std::u16string Text() {
        std::u16string text;
        if (!AutomationProtocol::DecodeText(Next(), text)) m_ok = false;
        return text;
    }
    ScriptArg Script();
    DownloadProgress Progress();

private:
    // Reading past the last token fails the reader and yields an empty token, which every parser
    // here also rejects, so a short request never reads out of range.
    std::string Next() {
        if (m_next >= m_tokens.size()) {
            m_ok = false;
            return std::string();
        }
        return m_tokens[m_next++];
    }

    std::vector<std::string> m_tokens;
    size_t m_next = 0;
    bool m_ok = true;
};

// Tries the forms in order: keywords, "int:" with a number, "double:" with a number, then an
// encoded text. For example, "int:7" gives Int(7), "double:1.5" gives Double(1.5) and "=abc" gives
// String("abc"); a token matching none fails the reader and yields undefined.
ScriptArg Arguments::Script() {
    std::string token = Next();
    if (token == "undefined") return ScriptArg();
    if (token == "null") return ScriptArg::Null();
    if (token == "true" || token == "false") return ScriptArg::Bool(token == "true");
    long long number = 0;
    // A bad number after the prefix, as in "int:x", falls through to the text test and, lacking
    // "=", fails the reader.
    if (token.rfind("int:", 0) == 0 && ParseLong(token.substr(4), number)) {
        return ScriptArg::Int(static_cast<int>(number));
    }
    // The size check keeps a bare "double:" from converting nothing. strtod must consume the rest,
    // so "double:1.5e3" gives 1500 while "double:1.5x" falls through to the text test.
    if (token.rfind("double:", 0) == 0 && token.size() > 7) {
        char* end = nullptr;
        double value = strtod(token.c_str() + 7, &end);
        if (end && *end == '\0') return ScriptArg::Double(value);
    }
    std::u16string text;
    if (AutomationProtocol::DecodeText(token, text)) return ScriptArg::String(text);
    m_ok = false;
    return ScriptArg();
}

// "in-progress,complete,canceled,percent,speed,received,total"
DownloadProgress Arguments::Progress() {
    std::string token = Next();
    std::vector<long long> values;
    size_t start = 0;
    // Only the numbers before the first comma piece that fails to parse are kept, and there must
    // be exactly seven. For example, "1,0,0,50,100,500,1000" is a download in progress at 50
    // percent with 500 of 1000 received.
    for (;;) {
        size_t comma = token.find(',', start);
        long long value = 0;
        // When no comma is left, comma - start still covers the rest of the token, because substr
        // clamps the length.
        if (!ParseLong(token.substr(start, comma - start), value)) break;
        values.push_back(value);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    DownloadProgress progress;
    if (values.size() != 7) {
        m_ok = false;
        return progress;
    }
    progress.inProgress = values[0] != 0;
    progress.complete = values[1] != 0;
    progress.canceled = values[2] != 0;
    progress.percent = static_cast<int>(values[3]);
    progress.speed = values[4];
    progress.received = values[5];
    progress.total = values[6];
    return progress;
}

// Cuts at every single space and keeps empty tokens: "a  b" gives "a", "", "b", and "" gives one
// empty token. Answer therefore always has a first token, and a doubled or trailing space leaves
// an empty token that fails the parse or leaves Finish false.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> tokens;
    size_t start = 0;
    while (start <= line.size()) {
        size_t space = line.find(' ', start);
        if (space == std::string::npos) space = line.size();
        tokens.push_back(line.substr(start, space - start));
        start = space + 1;
    }
    return tokens;
}

// Without values the answer is the bare "ok"; values follow after one space.
std::string Ok(const std::string& values = std::string()) {
    return values.empty() ? "ok\n" : "ok " + values + "\n";
}

std::string Result(bool done) { return done ? Ok() : "fail\n"; }

// The message is encoded like any text, so a message with spaces or quotes stays one token after
// "error".
std::string Error(const std::string& message) {
    return "error " + AutomationProtocol::EncodeText(FromUtf8(message)) + "\n";
}

// A negative start is refused before the cast to size_t. The header gives the sequence to ask for
// next and the record count. Each record's own number is counted back from next: next 12 with 3
// records numbers them 9, 10 and 11.
std::string Records(Arguments& args) {
    long long from = args.Number();
    if (!args.Finish() || from < 0) return Error("usage: records <from>");
    size_t next = 0;
    std::vector<cef_testing::Record> records =
        cef_testing::RecordsSince(static_cast<size_t>(from), &next);
    size_t first = next - records.size();
    std::string out = Ok(std::to_string(next) + " " + std::to_string(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        const cef_testing::Record& record = records[i];
        out += "record " + std::to_string(first + i) + " " + std::to_string(record.browserId) +
               " " + record.kind;
        for (const std::u16string& field : record.fields) {
            out += " " + AutomationProtocol::EncodeText(field);
        }
        out += "\n";
    }
    return out;
}

// Ids are joined by single spaces; with no browsers the answer is the bare "ok".
std::string Browsers() {
    std::string ids;
    for (int id : cef_testing::BrowserIds()) ids += (ids.empty() ? "" : " ") + std::to_string(id);
    return Ok(ids);
}

using Handler = std::function<std::string(Arguments&)>;

// Commands whose arguments map one to one onto a cef_testing call, made
// only when every argument read well; each answers "ok" or "fail" with that
// call's result.
template <class Call>
Handler Simple(Call call) {
    // The call both reads the arguments and runs the operation only if reading worked. A read
    // failure is reported as an error even though the call then returned false, so "fail" means
    // only that the operation itself refused.
    return [call](Arguments& args) {
        bool result = call(args);
        return args.Finish() ? Result(result) : Error("bad arguments");
    };
}

// The table is a function-local static, initialised exactly once on first use and never changed
// afterwards.
const std::map<std::string, Handler>& Commands() {
    using namespace cef_testing;
    // Arguments are read into locals first: their order of evaluation inside
    // one call expression is unspecified.
    static const std::map<std::string, Handler> commands = {
        {"hello",
         [](Arguments& a) {
             // Answers a fixed identification and version, then "test" or "none" depending on
             // IsTestBackend.
             return a.Finish() ? Ok(std::string("ashgrove-engine 1 ") +
                                    (IsTestBackend() ? "test" : "none"))
                               : Error("usage: hello");
         }},
        {"browsers",
         [](Arguments& a) { return a.Finish() ? Browsers() : Error("usage: browsers"); }},
        {"records", Records},
        {"frames",
         [](Arguments& a) {
             // A failed FrameCounts becomes "fail" rather than an error, since the request itself
             // was well formed.
             int b = a.Int();
             uint64_t decoded = 0, painted = 0;
             if (!a.Finish()) return Error("usage: frames <browser>");
             return FrameCounts(b, &decoded, &painted)
                        ? Ok(std::to_string(decoded) + " " + std::to_string(painted))
                        : Result(false);
         }},
        {"finish-load", Simple([](Arguments& a) {
             int b = a.Int(), frames = a.Int(), status = a.Int();
             std::u16string url = a.Text();
             return a.Finish() && FinishLoad(b, frames, status, url);
         })},
        {"change-title", Simple([](Arguments& a) {
             int b = a.Int();
             std::u16string title = a.Text();
             return a.Finish() && ChangeTitle(b, title);
         })},
        {"change-address", Simple([](Arguments& a) {
             int b = a.Int(), frame = a.Int();
             std::u16string url = a.Text();
             return a.Finish() && ChangeAddress(b, frame, url);
         })},
        {"change-loading-state", Simple([](Arguments& a) {
             int b = a.Int();
             bool loading = a.Flag(), back = a.Flag(), forward = a.Flag();
             return a.Finish() && ChangeLoadingState(b, loading, back, forward);
         })},
        {"change-status", Simple([](Arguments& a) {
             int b = a.Int();
             std::u16string text = a.Text();
             return a.Finish() && ChangeStatus(b, text);
         })},
        {"load-error", Simple([](Arguments& a) {
             int b = a.Int(), frame = a.Int(), code = a.Int();
             std::u16string url = a.Text();
             return a.Finish() && ReportLoadError(b, frame, code, url);
         })},
        {"console", Simple([](Arguments& a) {
             int b = a.Int();
             std::u16string text = a.Text();
             return a.Finish() && ConsoleMessage(b, text);
         })},
        {"call-function", Simple([](Arguments& a) {
             int b = a.Int(), frame = a.Int();
             std::u16string name = a.Text();
             std::vector<ScriptArg> scriptArgs;
             while (a.Ok() && !a.AtEnd()) scriptArgs.push_back(a.Script());
             return a.Finish() && CallFunction(b, frame, name, scriptArgs);
         })},
        {"focus-element", Simple([](Arguments& a) {
             int b = a.Int(), frame = a.Int();
             bool element = a.Flag(), hasTitle = a.Flag();
             // The title is read even when hasTitle is 0, so the request must still carry a text
             // such as "=".
             std::u16string title = a.Text();
             return a.Finish() && FocusElement(b, frame, element, hasTitle, title);
         })},
        {"set-has-body", Simple([](Arguments& a) {
             int b = a.Int(), frame = a.Int();
             bool hasBody = a.Flag();
             return a.Finish() && SetHasBody(b, frame, hasBody);
         })},
        {"query-body-attribute", Simple([](Arguments& a) {
             int b = a.Int(), frame = a.Int();
             std::u16string name = a.Text();
             return a.Finish() && QueryBodyAttribute(b, frame, name);
         })},
        {"to-render", Simple([](Arguments& a) {
             int b = a.Int();
             std::u16string name = a.Text();
             std::vector<std::u16string> args;
             while (a.Ok() && !a.AtEnd()) args.push_back(a.Text());
             return a.Finish() && SendToRender(b, name, args);
         })},
        {"request-popup", Simple([](Arguments& a) {
             int b = a.Int(), frame = a.Int();
             std::u16string url = a.Text(), frameName = a.Text();
             return a.Finish() && RequestPopup(b, frame, url, frameName);
         })},
        {"request-credentials", Simple([](Arguments& a) {
             int b = a.Int();
             bool proxy = a.Flag();
             std::u16string host = a.Text();
             // The port is read between the host and realm texts, in the protocol's argument
             // order.
             int port = a.Int();
             std::u16string realm = a.Text(), scheme = a.Text();
             return a.Finish() && RequestCredentials(b, proxy, host, port, realm, scheme);
         })},
        {"start-download", Simple([](Arguments& a) {
             int b = a.Int();
             std::u16string url = a.Text(), name = a.Text();
             std::vector<DownloadProgress> steps;
             while (a.Ok() && !a.AtEnd()) steps.push_back(a.Progress());
             return a.Finish() && StartDownload(b, url, name, steps);
         })},
        {"context-menu", Simple([](Arguments& a) {
             int b = a.Int(), flags = a.Int(), entries = a.Int();
             return a.Finish() && OpenContextMenu(b, flags, entries);
         })},
        {"before-unload", Simple([](Arguments& a) {
             int b = a.Int();
             return a.Finish() && BeforeUnload(b);
         })},
        {"delay-browsers", Simple([](Arguments& a) {
             // The 10-second limit is not checked here; the value goes straight to DelayBrowsers.
             int milliseconds = a.Int();
             return a.Finish() && DelayBrowsers(milliseconds);
         })},
        {"kill-render", Simple([](Arguments& a) {
             int b = a.Int();
             return a.Finish() && KillRenderProcess(b);
         })},
        {"render-pid",
         [](Arguments& a) {
             int b = a.Int();
             // A browser without a running render process answers "ok 0"; this command has no
             // "fail" answer.
             return a.Finish() ? Ok(std::to_string(RenderProcessId(b)))
                               : Error("usage: render-pid <browser>");
         }},
        {"render-garbage", Simple([](Arguments& a) {
             int b = a.Int(), kind = a.Int();
             return a.Finish() && RenderSendsGarbage(b, kind);
         })},
    };
    return commands;
}

}  // namespace

// Encodes as WTF-8 so that unpaired surrogates survive, then percent-escapes every byte outside
// letters, digits and the listed punctuation. For example, u"a b" gives "=a%20b", which keeps a
// space inside a text from splitting the request into tokens.
std::string AutomationProtocol::EncodeText(const std::u16string& text) {
    std::string out = "=";
    for (unsigned char byte : ToWtf8(text)) {
        bool plain =
            (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9') ||
            std::string("-._~:/?#@!$&'()*+,;=").find(static_cast<char>(byte)) != std::string::npos;
        out += plain && byte != 0 ? std::string(1, static_cast<char>(byte)) : PercentEscape(byte);
    }
    return out;
}

// The leading "=" is required. Each "%" must begin an escape that PercentEscapedAt accepts, and
// the loop then skips its two digits; other characters pass through unescaped, so more is accepted
// than EncodeText writes. The collected bytes are then read by FromUtf8.
bool AutomationProtocol::DecodeText(const std::string& token, std::u16string& text) {
    if (token.empty() || token[0] != '=') return false;
    std::string bytes;
    for (size_t i = 1; i < token.size(); ++i) {
        if (token[i] != '%') {
            bytes += token[i];
            continue;
        }
        const int escaped = PercentEscapedAt(token, i);
        if (escaped < 0) return false;
        bytes += static_cast<char>(escaped);
        i += 2;
    }
    text = FromUtf8(bytes);
    return true;
}

std::string AutomationProtocol::Answer(const std::string& request) {
    std::vector<std::string> tokens = Split(request);
    // Split always yields at least one token, so front() is valid even for an empty line, which
    // then answers as the unknown command "".
    std::string command = tokens.front();
    tokens.erase(tokens.begin());
    auto it = Commands().find(command);
    if (it == Commands().end()) return Error("unknown command \"" + command + "\"");
    Arguments args(std::move(tokens));
    return it->second(args);
}

}  // namespace cefimpl
