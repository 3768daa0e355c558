// The client of a browser and the handler interfaces it hands out. Every
// callback has an engine default: do nothing, return false or no object.
#pragma once

#include "cef/CefBrowser.h"
#include "cef/CefValues.h"

#include <cstdint>

// These forward declarations let CefClient return these handler types by CefRefPtr before the
// classes are defined further down.
class CefContextMenuHandler;
class CefDisplayHandler;
class CefDownloadHandler;
class CefJSDialogHandler;
class CefLifeSpanHandler;
class CefLoadHandler;
class CefRequestHandler;

// Each getter returns null by default, which leaves that kind of callback to the engine's default;
// a client overrides only the getters it needs.
class CefClient : public virtual CefBase {
public:
    virtual CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() { return nullptr; }
    virtual CefRefPtr<CefDisplayHandler> GetDisplayHandler() { return nullptr; }
    virtual CefRefPtr<CefDownloadHandler> GetDownloadHandler() { return nullptr; }
    virtual CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() { return nullptr; }
    virtual CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() { return nullptr; }
    virtual CefRefPtr<CefLoadHandler> GetLoadHandler() { return nullptr; }
    virtual CefRefPtr<CefRequestHandler> GetRequestHandler() { return nullptr; }
    // UI thread. True when the message was handled.
    virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId sourceProcess,
                                          CefRefPtr<CefProcessMessage> message) {
        (void)browser, (void)sourceProcess, (void)message;
        // False reports that the message was not handled.
        return false;
    }
};

// ---- Context menus (UI thread) -------------------------------------------

enum cef_context_menu_type_flags_t {
    CM_TYPEFLAG_NONE = 0,
    // Each flag is a single bit, so GetTypeFlags can report several at once; for example, a link
    // inside a selection gives 4 | 16 = 20, so test each flag with a bitwise AND.
    CM_TYPEFLAG_PAGE = 1 << 0,
    CM_TYPEFLAG_FRAME = 1 << 1,
    CM_TYPEFLAG_LINK = 1 << 2,
    CM_TYPEFLAG_MEDIA = 1 << 3,
    CM_TYPEFLAG_SELECTION = 1 << 4,
    CM_TYPEFLAG_EDITABLE = 1 << 5,
};

// Only the empty value is named here, so eventFlags can be compared only against EVENTFLAG_NONE.
enum cef_event_flags_t { EVENTFLAG_NONE = 0 };

class CefContextMenuParams : public virtual CefBase {
public:
    // Holds a combination of cef_context_menu_type_flags_t bits, or CM_TYPEFLAG_NONE when no bit
    // is set.
    virtual int GetTypeFlags() = 0;
    virtual int GetXCoord() = 0;
    virtual int GetYCoord() = 0;
};

class CefMenuModel : public virtual CefBase {
public:
    virtual int GetCount() = 0;
    virtual bool Clear() = 0;
    virtual bool AddItem(int commandId, const CefString& label) = 0;
};

class CefContextMenuHandler : public virtual CefBase {
public:
    // The menu model is passed in so an override can Clear it or AddItem to it; the default leaves
    // the model as it came.
    virtual void OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                     CefRefPtr<CefContextMenuParams>, CefRefPtr<CefMenuModel>) {}
    virtual bool OnContextMenuCommand(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                      CefRefPtr<CefContextMenuParams>, int commandId,
                                      cef_event_flags_t eventFlags) {
        (void)commandId, (void)eventFlags;
        // Returning false means this handler did not take the command.
        return false;
    }
};

// ---- Display (UI thread) ---------------------------------------------------

class CefDisplayHandler : public virtual CefBase {
public:
    virtual void OnAddressChange(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&) {}
    virtual void OnTitleChange(CefRefPtr<CefBrowser>, const CefString&) {}
    virtual void OnStatusMessage(CefRefPtr<CefBrowser>, const CefString&) {}
    // True stops the message from reaching the engine's console log.
    virtual bool OnConsoleMessage(CefRefPtr<CefBrowser>, const CefString& message,
                                  const CefString& source, int line) {
        (void)message, (void)source, (void)line;
        // The default returns false, so the message still reaches the console log.
        return false;
    }
};

// ---- Downloads (UI thread) -------------------------------------------------

class CefDownloadItem : public virtual CefBase {
public:
    virtual bool IsValid() = 0;
    virtual bool IsInProgress() = 0;
    virtual bool IsComplete() = 0;
    virtual bool IsCanceled() = 0;
    virtual int64_t GetCurrentSpeed() = 0;
    // -1 when the total size is unknown.
    virtual int GetPercentComplete() = 0;
    // The byte counts are 64-bit; a download of 3,000,000,000 bytes fits in int64_t but would
    // overflow an int.
    virtual int64_t GetTotalBytes() = 0;
    virtual int64_t GetReceivedBytes() = 0;
    virtual CefString GetURL() = 0;
    virtual CefString GetSuggestedFileName() = 0;
    virtual CefString GetFullPath() = 0;
};

class CefBeforeDownloadCallback : public virtual CefBase {
public:
    // Calling Continue is what lets the download start (see OnBeforeDownload).
    virtual void Continue(const CefString& downloadPath, bool showDialog) = 0;
};

class CefDownloadItemCallback : public virtual CefBase {
public:
    virtual void Cancel() = 0;
};

// OnBeforeDownload is pure virtual, unlike the other callbacks in this file, so any client that
// returns a download handler must implement it.
class CefDownloadHandler : public virtual CefBase {
public:
    // Without a Continue on the callback the download does not start.
    virtual void OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem>,
                                  const CefString& suggestedName,
                                  CefRefPtr<CefBeforeDownloadCallback>) = 0;
    // By default progress updates are ignored; the callback's Cancel is the way to stop a running
    // download.
    virtual void OnDownloadUpdated(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem>,
                                   CefRefPtr<CefDownloadItemCallback>) {}
};

// ---- Life span -----------------------------------------------------------

class CefLifeSpanHandler : public virtual CefBase {
public:
    // IO thread. True cancels the popup.
    virtual bool OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                               const CefString& targetUrl, const CefString& targetFrameName,
                               const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                               CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                               bool* noJavascriptAccess) {
        (void)targetUrl, (void)targetFrameName, (void)popupFeatures, (void)windowInfo;
        (void)client, (void)settings, (void)noJavascriptAccess;
        // False lets the popup open. windowInfo, client and settings are passed by reference, so
        // an override can change them for the new browser before returning.
        return false;
    }
    // UI thread from here on.
    virtual void OnAfterCreated(CefRefPtr<CefBrowser>) {}
    virtual bool RunModal(CefRefPtr<CefBrowser>) { return false; }
    virtual bool DoClose(CefRefPtr<CefBrowser>) { return false; }
    virtual void OnBeforeClose(CefRefPtr<CefBrowser>) {}
};

// ---- Loading (UI thread) ---------------------------------------------------

enum cef_errorcode_t {
    // Error codes are zero or negative, with ERR_NONE = 0 meaning no error; compare errorCode
    // against these names rather than raw numbers.
    ERR_NONE = 0,
    ERR_FAILED = -2,
    ERR_ABORTED = -3,
    ERR_CONNECTION_REFUSED = -102,
    ERR_NAME_NOT_RESOLVED = -105,
};
using ErrorCode = cef_errorcode_t;

// Every default here does nothing; the (void) casts only silence warnings about unused named
// parameters.
class CefLoadHandler : public virtual CefBase {
public:
    virtual void OnLoadingStateChange(CefRefPtr<CefBrowser>, bool isLoading, bool canGoBack,
                                      bool canGoForward) {
        (void)isLoading, (void)canGoBack, (void)canGoForward;
    }
    virtual void OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>) {}
    virtual void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int httpStatusCode) {
        (void)httpStatusCode;
    }
    virtual void OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, ErrorCode errorCode,
                             const CefString& errorText, const CefString& failedUrl) {
        (void)errorCode, (void)errorText, (void)failedUrl;
    }
};

// ---- Requests ------------------------------------------------------------

class CefRequest : public virtual CefBase {
public:
    virtual CefString GetURL() = 0;
    virtual CefString GetMethod() = 0;
};

class CefAuthCallback : public virtual CefBase {
public:
    virtual void Continue(const CefString& username, const CefString& password) = 0;
    virtual void Cancel() = 0;
};

// The callbacks run on different threads: OnBeforeBrowse and OnProtocolExecution on the UI thread,
// GetAuthCredentials on the IO thread. State shared between overrides needs guarding.
class CefRequestHandler : public virtual CefBase {
public:
    // UI thread. True cancels the navigation.
    virtual bool OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest>,
                                bool isRedirect) {
        (void)isRedirect;
        // The default returns false, so navigation goes ahead.
        return false;
    }
    // IO thread. True means the callback will be (or was) run; false cancels.
    virtual bool GetAuthCredentials(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, bool isProxy,
                                    const CefString& host, int port, const CefString& realm,
                                    const CefString& scheme, CefRefPtr<CefAuthCallback>) {
        (void)isProxy, (void)host, (void)port, (void)realm, (void)scheme;
        // The default returns false, which cancels the credentials request without using the
        // callback.
        return false;
    }
    // UI thread.
    virtual void OnProtocolExecution(CefRefPtr<CefBrowser>, const CefString& url,
                                     bool& allowOsExecution) {
        (void)url, (void)allowOsExecution;
    }
};

// ---- Script dialogs (UI thread) --------------------------------------------

class CefJSDialogCallback : public virtual CefBase {
public:
    // Answers a script dialog that a handler has taken over.
    virtual void Continue(bool success, const CefString& userInput) = 0;
};

// Only the before-unload dialog can be taken over through this handler.
class CefJSDialogHandler : public virtual CefBase {
public:
    // True when the handler takes care of the dialog (and runs the callback,
    // or does not); false lets the engine show its own.
    virtual bool OnBeforeUnloadDialog(CefRefPtr<CefBrowser>, const CefString& messageText,
                                      bool isReload, CefRefPtr<CefJSDialogCallback>) {
        (void)messageText, (void)isReload;
        // False lets the engine show its own dialog.
        return false;
    }
};
