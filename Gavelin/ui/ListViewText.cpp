#include "ListViewText.h"

#include <commctrl.h>

#include <vector>

std::wstring GetListViewItemText(HWND list, int row, int column)
{
    // The list answers the length it copied; a full buffer may mean a longer text.
    std::vector<wchar_t> buffer(1024);
    for (;;) {
        LVITEMW item = {};
        item.iSubItem = column;
        item.pszText = buffer.data();
        item.cchTextMax = static_cast<int>(buffer.size());
        LRESULT length = SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
        if (length < static_cast<LRESULT>(buffer.size()) - 1) return std::wstring(buffer.data(), length > 0 ? length : 0);
        buffer.resize(buffer.size() * 4);
    }
}
