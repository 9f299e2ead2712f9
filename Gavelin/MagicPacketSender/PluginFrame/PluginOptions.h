#pragma once
// The options object of a plug-in as a table of fields, so that reading an option string and rendering one are
// written once for every plug-in. A plug-in lists its fields with their option names:
//
//   const PluginOptionField<CMPSRelayHopParam> kFields[] = {
//       {L"PORT", &CMPSRelayHopParam::PORT}, {L"HOSTNAME", &CMPSRelayHopParam::HOSTNAME}};

#include "base/GavelinParams.h"

#include <windows.h>

#include <string>

template <typename Options>
struct PluginOptionField {
    PluginOptionField(const wchar_t* name, DWORD Options::*number) : Name(name), Number(number) {}
    PluginOptionField(const wchar_t* name, std::wstring Options::*text) : Name(name), Text(text) {}

    const wchar_t* Name;
    DWORD Options::*Number = nullptr;
    std::wstring Options::*Text = nullptr;
};

// Reads the option string into `options`: a missing or non-numeric number keeps its value, a missing text becomes
// empty. E_INVALIDARG (and `options` unchanged) when the text cannot be read.
template <typename Options, size_t N>
HRESULT ReadPluginOptions(const wchar_t* text, const PluginOptionField<Options> (&fields)[N], Options& options)
{
    CGavelinParams params;
    if (!params.Parse(text)) return E_INVALIDARG;
    Options read = options;
    for (const auto& field : fields) {
        if (field.Number) params.GetNumber(field.Name, read.*field.Number);
        if (field.Text) read.*field.Text = params.GetParam(field.Name);
    }
    options = read;
    return S_OK;
}

// Renders every field into a new option string, numbers as "%u".
template <typename Options, size_t N>
HRESULT WritePluginOptions(const Options& options, const PluginOptionField<Options> (&fields)[N], std::wstring& text)
{
    CGavelinParams params;
    for (const auto& field : fields) {
        if (field.Number && !params.AddNumber(field.Name, options.*field.Number)) return E_INVALIDARG;
        if (field.Text && !params.AddParam(field.Name, (options.*field.Text).c_str())) return E_INVALIDARG;
    }
    text = params.Render();
    return S_OK;
}

// The text of a port edit as a port: digits only (blanks around them allowed), 1 to 65535.
bool ParsePortText(const std::wstring& text, DWORD& port);
