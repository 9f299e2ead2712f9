/*
 * Runs edit, store and report in a loop until the record is stored, the user cancels, or no
 * database is available.
 */
#include "StoreEditRules.h"

#include "model/ResultCodes.h"

bool EditUntilStored(const std::function<bool()>& edit, const std::function<HRESULT()>& store,
                     const std::function<void(HRESULT)>& report)
{
    for (;;) {
        if (!edit()) return false;
        const HRESULT hr = store();
        if (SUCCEEDED(hr)) return true;
        report(hr);
        if (hr == E_DATABASE_NOT_AVAILABLE) return false;
    }
}
