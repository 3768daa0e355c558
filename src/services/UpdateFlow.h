// UpdateFlow: the application side of updating, in one place. It asks the
// current game's update server for the manifest, compares the announced
// version with the executable's, fetches the package of one listed source
// into the temporary folder, checks it (size, SHA-256 and, with the
// operator's key built in, the signature) off the user-interface thread,
// and starts the updater copy when the player quits.
//
// The game main frame receives the download threads' events and the
// package check's message and hands both here; everything here runs on the
// user-interface thread.
#pragma once

#include "afx/Afx.h"
#include "layout/LayoutConfig.h"
#include "services/DownloadEvent.h"
#include "services/PackageCheck.h"

#include <cstdint>
#include <map>
#include <set>
#include <vector>

class CWinThread;

// Posted by the package check to the flow's window when it is over.
constexpr UINT WM_PACKAGE_CHECKED = WM_APP + 0xB6;

class UpdateFlow {
public:
    // `publicKey`: the operator's ECDSA P-256 key (X then Y); empty, a
    // package needs no signature.
    explicit UpdateFlow(std::vector<uint8_t> publicKey = EmbeddedPublicKey());
    virtual ~UpdateFlow();
    UpdateFlow(const UpdateFlow&) = delete;
    UpdateFlow& operator=(const UpdateFlow&) = delete;

    // The key this executable was built with; empty without one.
    static std::vector<uint8_t> EmbeddedPublicKey();

    // The window that receives the download events and the check's message.
    void SetWindow(HWND window) { m_window = window; }

    // Fetches the manifest of `game`'s update server `serverIndex`; 1 when
    // the download started.
    int CheckForUpdate(const GameConfig* game, int serverIndex);
    // Starts a download thread for `path` on `host`; 0 when started, -1 when
    // the id is running already, the path names no plain local file or no
    // thread could be made.
    int StartDownload(int id, const CString& path, const CString& host, int port, int rangeStart);
    // Parses the downloaded manifest (by its wide path) and compares its
    // version with the executable's; true when no update is needed.
    BOOL IsUpToDate(const CString& manifestPath);
    // Starts the updater copy of a checked package (waiting for a check
    // still running); 1 when it went as far as starting it.
    int LaunchUpdater();

    // A WM_DOWNLOAD_EVENT, handed over during the download thread's send.
    void OnDownloadEvent(const DownloadEvent& event);
    // The package check's WM_PACKAGE_CHECKED.
    void OnPackageChecked();

    // The temporary directory's file a download of `objectPath` writes;
    // empty when its decoded name is not a plain file name.
    static CString DownloadFile(const CString& objectPath);

    const std::map<int, CWinThread*>& Downloads() const { return m_downloads; }
    // The package the updater will be started from; empty until a complete
    // package passed its check.
    const CString& PackagePath() const { return m_packagePath; }
    void SetPackagePath(const CString& path) { m_packagePath = path; }
    const LayoutConfig& Manifest() const { return m_manifest; }

protected:
    // Tells the player that the update could not be fetched ("下载失败!").
    virtual void TellDownloadFailed();

private:
    void WritePiece(const DownloadEvent& event, const CString& file);
    void StartPackageDownload(const CString& manifestFile);
    void PackageComplete(const DownloadEvent& event, const CString& file);
    void RefusePackage(const CString& file, const std::string& reason);
    void DownloadEnded(int id, bool failed);
    void AssertUiThread() const;

    std::vector<uint8_t> m_publicKey;
    HWND m_window = nullptr;
    DWORD m_uiThread;
    // Running downloads; an id present here cannot be started again.
    std::map<int, CWinThread*> m_downloads;
    // Downloads with a piece that could not be written.
    std::set<int> m_writeFailed;
    // The manifest as parsed, and the item whose package is being fetched.
    LayoutConfig m_manifest;
    UpdateServer m_item;
    PackageCheck m_check;
    CString m_checkedFile;
    CString m_packagePath;
};
