#include "AssetInfoJsonParser.h"

#include "ResultCodes.h"
#include "XmlName.h"
#include "base/Text.h"

#include <cmath>
#include <map>

#include <picojson.h>

namespace {

std::wstring ValueText(const picojson::value& value)
{
    if (value.is<std::string>()) return FromUtf8(value.get<std::string>());
    if (value.is<double>()) {
        double number = value.get<double>();
        // Integral numbers below 2^53 print without fraction; anything else keeps full precision.
        if (std::floor(number) == number && std::fabs(number) < 9007199254740992.0) return Format(L"%.f", number);
        return Format(L"%.17g", number);
    }
    if (value.is<bool>()) return value.get<bool>() ? L"true" : L"false";
    if (value.is<picojson::null>()) return L"null";
    if (value.is<picojson::array>()) return L"array";
    return L"object";
}

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

HRESULT CAssetInfoJsonParser::Parse(const std::wstring& json, CAssetInfo& info)
{
    // picojson reads wide text one unit at a time and cuts everything above U+00FF: it gets UTF-8. An unpaired
    // surrogate becomes U+FFFD on the way, like every other character the data file could not hold.
    std::string utf8 = ToUtf8(json);

    std::map<std::wstring, std::wstring> properties;
    try {
        picojson::value root;
        std::string error;
        auto end = picojson::parse(root, utf8.begin(), utf8.end(), &error);
        if (!error.empty()) return E_ASSET_INFO_INVALID;
        for (; end != utf8.end(); ++end) {
            if (!IsWhiteSpace(*end)) return E_ASSET_INFO_INVALID;
        }
        if (!root.is<picojson::object>()) return E_ASSET_INFO_INVALID;
        for (const auto& [name, value] : root.get<picojson::object>()) {
            std::wstring wideName;
            if (!WideFromUtf8(name, wideName)) continue;
            if (wideName.size() > kMaxPropertyNameLength || !IsValidXmlElementName(wideName)) continue;
            // One odd value of one host must not make the whole data file unexportable, nor be cut at a NUL in the
            // registry.
            properties[wideName] = ReplaceNonXmlCharacters(ValueText(value));
        }
    } catch (...) {
        // picojson throws on numbers out of range ("1e999") and when memory runs out.
        return E_ASSET_INFO_INVALID;
    }

    for (auto& [name, value] : properties) info.Properties[name] = std::move(value);
    return S_OK;
}
