// FakeWebBrowser.dll: the fake web browser as an in-process COM server, for end-to-end runs of the real program.
// The test treats the browser's class as kFakeWebBrowserClassId while it runs; the program then creates this one.
#include "FakeWebBrowser.h"

#include <exdisp.h>

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    if (clsid != kFakeWebBrowserClassId && clsid != CLSID_WebBrowser) return CLASS_E_CLASSNOTAVAILABLE;
    try {
        return GetFakeWebBrowserClassObject(iid, object);
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// Its browsers' windows and class registrations live as long as the program: never unloaded.
extern "C" HRESULT WINAPI DllCanUnloadNow()
{
    return S_FALSE;
}
