#include "MacQueryStubs.h"

namespace MacQueryStubs {

BOOL NoArp(DWORD, BYTE[6])
{
    return FALSE;
}

HRESULT NoNodeStatus(DWORD, BYTE[6])
{
    return E_FAIL;
}

BOOL NoAdapter(const wchar_t*, BYTE[6])
{
    return FALSE;
}

BOOL OnWindows6()
{
    return TRUE;
}

}  // namespace MacQueryStubs
