#include "LogFile.h"

#include "base/Text.h"

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};

} // namespace

CLogFile& CLogFile::Instance()
{
    // Never destroyed: a connection thread still running a long command may log while the process ends.
    static CLogFile* file = new CLogFile;
    return *file;
}

HRESULT CLogFile::Write(const std::wstring& path, const std::wstring& line)
{
    ScopedLock hold(m_lock);
    std::unique_ptr<FILE, FileCloser> file(_wfopen(path.c_str(), L"at"));
    if (!file) return E_FAIL;
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::string text = FormatA("%04d/%02d/%02d %02d:%02d:%02d,", now.wYear, now.wMonth, now.wDay, now.wHour,
                               now.wMinute, now.wSecond);
    text += ToCodePage(line, CP_THREAD_ACP);
    text += '\n';
    if (fputs(text.c_str(), file.get()) < 0) return E_FAIL;
    return S_OK;
}
