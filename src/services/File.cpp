/*
 * Text file helpers: EnsureDirectory makes one folder level and confirms it, WriteLine writes a
 * line to a file there, reporting failures by message box, and ReadFirstLine returns a file's
 * first line.
 */
#include "services/File.h"

#include "afx/StdioFile.h"
#include "res/resource.h"

#include <shlwapi.h>

bool File::EnsureDirectory(const CString& directory) {
    if (!PathIsDirectoryW(directory)) CreateDirectoryW(directory, nullptr);
    // CreateDirectoryW's result is judged by testing again, so a folder made elsewhere meanwhile
    // also counts.
    return PathIsDirectoryW(directory) != FALSE;
}

CString File::WriteLine(const CString& directory, const CString& name, const CString& text) {
    if (!EnsureDirectory(directory)) {
        AfxMessageBox(IDS_LOG_FOLDER_FAILED, MB_OK);
        return CString();
    }
    CStdioFile file;
    CFileException error;
    // No separator is inserted, so `directory` must end with one for the file to land inside it.
    if (!file.Open(directory + name, CFile::modeCreate | CFile::modeReadWrite | CFile::typeText,
                   &error)) {
        CString format;
        format.LoadString(IDS_LOG_FILE_FAILED);
        CString message;
        message.Format(format, error.m_cause);
        AfxMessageBox(message, MB_OK);
        return CString();
    }
    file.SeekToEnd();
    CString line;
    line.Format(L"%s\n", text.GetString());
    file.WriteString(line);
    file.Close();
    return CString();
}

CString File::ReadFirstLine(const CString& path) {
    CStdioFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeText)) return CString();
    CString line;
    if (file.ReadString(line)) return line;
    file.Close();
    return CString();
}
