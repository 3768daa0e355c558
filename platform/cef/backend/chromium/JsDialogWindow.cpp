#include "cef/backend/chromium/JsDialogWindow.h"

#include "cef/backend/Utf8Codec.h"

#include <algorithm>
#include <vector>

namespace cefimpl::chromium {
namespace {

constexpr int kMessageId = 100;
constexpr int kPromptId = 101;
// Posted to the dialog: end it without an answer.
constexpr UINT kDismissMessage = WM_APP + 1;

// Dialog units: the message's width, and a line's height in the dialog font.
constexpr short kWidth = 260;
constexpr short kMargin = 8;
constexpr short kLineHeight = 10;
constexpr short kMaxMessageHeight = 240;
constexpr short kButtonWidth = 54;
constexpr short kButtonHeight = 14;

// How high the message's box is: wide characters take two columns of a
// line's sixty.
short MessageHeight(const std::u16string& text) {
    int lines = 0, columns = 0;
    for (char16_t c : text) {
        if (c == u'\n') {
            ++lines;
            columns = 0;
            continue;
        }
        columns += c < 0x2E80 ? 1 : 2;
        if (columns > 60) {
            ++lines;
            columns = c < 0x2E80 ? 1 : 2;
        }
    }
    ++lines;
    return static_cast<short>(std::min(lines * kLineHeight, static_cast<int>(kMaxMessageHeight)));
}

// An in-memory dialog template: the dialog, then its items, each aligned
// on a DWORD, their texts set once the dialog exists.
class DialogTemplate {
public:
    void Dialog(DWORD style, short items, short cx, short cy) {
        Align(4);
        Add<DWORD>(style | DS_SETFONT);
        Add<DWORD>(0);
        Add<WORD>(static_cast<WORD>(items));
        Add<short>(0), Add<short>(0), Add<short>(cx), Add<short>(cy);
        Add<WORD>(0);  // no menu
        Add<WORD>(0);  // the dialog class
        Add<WORD>(0);  // no title yet
        Add<WORD>(9);  // the client's CJK face, which Wine's prefix maps
        Text(L"SimSun");
    }
    void Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD classAtom) {
        Align(4);
        Add<DWORD>(style | WS_CHILD | WS_VISIBLE);
        Add<DWORD>(0);
        Add<short>(x), Add<short>(y), Add<short>(cx), Add<short>(cy);
        Add<WORD>(id);
        Add<WORD>(0xFFFF), Add<WORD>(classAtom);
        Add<WORD>(0);  // no text yet
        Add<WORD>(0);  // no creation data
    }
    void Button(const wchar_t* text, DWORD style, short x, short y, WORD id) {
        Align(4);
        Add<DWORD>(style | WS_CHILD | WS_VISIBLE | WS_TABSTOP);
        Add<DWORD>(0);
        Add<short>(x), Add<short>(y), Add<short>(kButtonWidth), Add<short>(kButtonHeight);
        Add<WORD>(id);
        Add<WORD>(0xFFFF), Add<WORD>(0x0080);
        Text(text);
        Add<WORD>(0);
    }
    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

private:
    template <typename T>
    void Add(T value) {
        static_assert(sizeof(T) % 2 == 0, "templates are made of words");
        const WORD* words = reinterpret_cast<const WORD*>(&value);
        m_words.insert(m_words.end(), words, words + sizeof(T) / 2);
    }
    void Text(const wchar_t* text) {
        for (; *text; ++text) Add<WORD>(static_cast<WORD>(*text));
        Add<WORD>(0);
    }
    void Align(size_t bytes) {
        while ((m_words.size() * 2) % bytes) m_words.push_back(0);
    }
    std::vector<WORD> m_words;
};

std::wstring Wide(const std::string& utf8) {
    std::u16string text = FromUtf8(utf8);
    return std::wstring(text.begin(), text.end());
}

}  // namespace

JsDialogWindow::JsDialogWindow(HWND owner, JsDialogRequest request, Answer answer)
    : m_owner(owner),
      m_request(std::move(request)),
      m_answer(std::move(answer)),
      m_window(kDismissMessage) {
    // Without a thread nobody can answer; the page must not wait for ever.
    if (!m_window.Start(&JsDialogWindow::ThreadMain, this) && m_answer)
        m_answer(m_request.kind == JsDialogRequest::kAlert, std::nullopt);
}

// Before the members the dialog's thread uses go.
JsDialogWindow::~JsDialogWindow() { m_window.End(); }

void JsDialogWindow::Dismiss() { m_window.Dismiss(); }

bool JsDialogWindow::Open() const { return m_window.Waiting(); }

DWORD WINAPI JsDialogWindow::ThreadMain(void* self) {
    static_cast<JsDialogWindow*>(self)->Run();
    return 0;
}

void JsDialogWindow::Run() {
    const bool prompt = m_request.kind == JsDialogRequest::kPrompt;
    const bool cancellable = m_request.kind != JsDialogRequest::kAlert;
    const short messageHeight = MessageHeight(FromUtf8(m_request.message));
    short y = kMargin + messageHeight + 6;
    const short promptY = y;
    if (prompt) y += 12 + 8;
    const short buttonsY = y;
    const short height = buttonsY + kButtonHeight + kMargin;
    const short width = kWidth;

    DialogTemplate dialog;
    dialog.Dialog(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFOREGROUND,
                  static_cast<short>(2 + (prompt ? 1 : 0) + (cancellable ? 1 : 0)), width, height);
    dialog.Item(SS_LEFT | SS_NOPREFIX, kMargin, kMargin, width - 2 * kMargin, messageHeight,
                kMessageId, 0x0082);
    if (prompt) {
        dialog.Item(ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, kMargin, promptY, width - 2 * kMargin,
                    12, kPromptId, 0x0081);
    }
    const short okX =
        cancellable ? width - kMargin - 2 * kButtonWidth - 6 : width - kMargin - kButtonWidth;
    dialog.Button(L"确定", BS_DEFPUSHBUTTON, okX, buttonsY, IDOK);
    if (cancellable)
        dialog.Button(L"取消", BS_PUSHBUTTON, width - kMargin - kButtonWidth, buttonsY, IDCANCEL);

    const INT_PTR ended =
        DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.Get(), m_owner,
                                &JsDialogWindow::DialogProc, reinterpret_cast<LPARAM>(this));
    if (!m_window.Answer()) return;
    // Without a dialog, the page goes on as after a player's OK.
    bool accept = m_request.kind == JsDialogRequest::kAlert;
    std::optional<std::string> text;
    if (ended != -1) accept = m_accepted, text = m_text;
    // Last, and from a copy: the answer may let go of the page that owns
    // this object.
    const Answer answer = m_answer;
    if (answer) answer(accept, text);
}

INT_PTR CALLBACK JsDialogWindow::DialogProc(HWND dialog, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        reinterpret_cast<JsDialogWindow*>(lParam)->Initialise(dialog);
        return TRUE;
    }
    auto self = reinterpret_cast<JsDialogWindow*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (!self) return FALSE;
    if (message == WM_DESTROY) {
        self->m_window.Detach();
        return FALSE;
    }
    if (message == kDismissMessage) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        // An alert's close box is its OK: it asks nothing.
        self->Finish(dialog,
                     LOWORD(wParam) == IDOK || self->m_request.kind == JsDialogRequest::kAlert);
        return TRUE;
    }
    return FALSE;
}

void JsDialogWindow::Initialise(HWND dialog) {
    std::wstring caption = Wide(m_request.caption);
    if (caption.empty() && m_owner) {
        wchar_t title[256] = {};
        GetWindowTextW(m_owner, title, 256);
        caption = title;
    }
    SetWindowTextW(dialog, caption.c_str());
    SetDlgItemTextW(dialog, kMessageId, Wide(m_request.message).c_str());
    if (HWND prompt = GetDlgItem(dialog, kPromptId)) {
        // The dialog then focuses it, its first stop, with the text selected.
        SetWindowTextW(prompt, Wide(m_request.defaultPrompt).c_str());
    }
    m_window.Attach(dialog);
}

void JsDialogWindow::Finish(HWND dialog, bool accept) {
    std::optional<std::string> text;
    if (HWND prompt = GetDlgItem(dialog, kPromptId); prompt && accept) {
        const int length = GetWindowTextLengthW(prompt);
        std::wstring typed(static_cast<size_t>(length) + 1, L'\0');
        GetWindowTextW(prompt, &typed[0], length + 1);
        typed.resize(static_cast<size_t>(length));
        text = ToUtf8(std::u16string(typed.begin(), typed.end()));
    }
    m_accepted = accept;
    m_text = text;
    EndDialog(dialog, accept ? IDOK : IDCANCEL);
}

}  // namespace cefimpl::chromium
