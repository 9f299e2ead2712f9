/*
 * Finds string id in block id/16 + 1 of the module's RT_STRING resources in the given language,
 * then skips id % 16 length-prefixed entries. For id 35, that means block 3, past three entries.
 */
#include "ResourceStrings.h"

std::wstring StringInLanguage(HMODULE module, UINT id, WORD language)
{
    HRSRC found = FindResourceExW(module, RT_STRING, MAKEINTRESOURCEW(id / 16 + 1), language);
    if (!found) return L"<no block>";
    const WCHAR* block = static_cast<const WCHAR*>(LockResource(LoadResource(module, found)));
    if (!block) return L"<no block>";
    for (UINT i = 0; i < id % 16; ++i) block += 1 + *block;
    // The entry is not null-terminated in the block, so its length comes from the prefix word.
    return std::wstring(block + 1, *block);
}
