/*
 * Converts the direct sender's PORT setting to option text and back through CGavelinParams.
 */
#include "MPSDirectHopParam.h"

#include "base/GavelinParams.h"

HRESULT CMPSDirectHopParam::Read(const wchar_t* options)
{
    CGavelinParams params;
    if (!params.Parse(options)) return E_INVALIDARG;
    params.GetNumber(L"PORT", PORT);
    return S_OK;
}

HRESULT CMPSDirectHopParam::Write(std::wstring& options) const
{
    CGavelinParams params;
    // When the add fails, options keeps its earlier text, because Render runs only after a
    // successful add.
    if (!params.AddNumber(L"PORT", PORT)) return E_INVALIDARG;
    options = params.Render();
    return S_OK;
}
