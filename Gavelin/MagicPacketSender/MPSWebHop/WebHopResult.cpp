#include "WebHopResult.h"

HRESULT ResultOfHttpStatus(DWORD status)
{
    if (status == 200) return S_OK;
    if (status == 0) return WEBHOP_E_NO_STATUS;
    // The statuses with a text of their own, in the order of their codes.
    struct Range {
        DWORD first;
        DWORD last;
    };
    static constexpr Range kRanges[] = {{201, 206}, {300, 305}, {307, 307}, {400, 415}, {500, 503}};
    DWORD code = 0xA0044EEB;
    for (const Range& range : kRanges) {
        if (status >= range.first && status <= range.last) {
            return static_cast<HRESULT>(code + (status - range.first));
        }
        code += range.last - range.first + 1;
    }
    return WEBHOP_E_UNEXPECTED_STATUS;
}
