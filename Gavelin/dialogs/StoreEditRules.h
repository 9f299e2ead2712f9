#pragma once
#include <windows.h>

#include <functional>

// An editing dialog whose result its caller stores (the dialogs edit copies; the store may still refuse them: a name
// already taken, a write that fails). edit runs the dialog on the record and answers whether the user confirmed it;
// store writes the record and answers the store's result; report shows a failure, once the dialog has closed. A
// refusal opens the dialog again on the record as the user left it, until the store takes it or the user cancels:
// nothing typed is lost to a refusal. Without a store (E_DATABASE_NOT_AVAILABLE) there is nothing to try again, and
// the failure is reported once. TRUE when the record was stored.
bool EditUntilStored(const std::function<bool()>& edit, const std::function<HRESULT()>& store,
                     const std::function<void(HRESULT)>& report);
