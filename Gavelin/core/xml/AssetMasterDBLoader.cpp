/*
 * Loads the asset master data for one language into master: groups (numeric id to name), keys by
 * their text id with an optional type and length limits, and, for each group, its display orders
 * sorted by their order attribute. The file's root must be AssetMasterDBRoot with a section
 * AssetMasterDB whose lcid equals language. A non-S_OK answer from loading or from selecting the
 * root or section is returned as it stands. Groups are read before display orders, because orders
 * are looked up once per group id already in master. Entries are merged into master: the same id
 * overwrites, and everything else stays.
 */
#include "AssetMasterDBLoader.h"

#include "XmlDom.h"
#include "base/Text.h"

#include <algorithm>

namespace {

constexpr const wchar_t* kRoot = L"AssetMasterDBRoot";
constexpr const wchar_t* kSection = L"AssetMasterDB";

// Calls read(element) for every element node the path selects below node, in document order.
template <typename Read>
HRESULT ForEachSelectedElement(IXMLDOMNode* node, const std::wstring& path, Read&& read)
{
    // Non-element nodes in the selection are skipped, and a failure from read stops the walk and
    // is returned.
    ComPtr<IXMLDOMNodeList> nodes;
    HRESULT hr = XmlSelectNodes(node, path.c_str(), nodes);
    if (FAILED(hr)) return hr;
    long count = 0;
    hr = nodes->get_length(&count);
    if (FAILED(hr)) return hr;
    for (long i = 0; i < count; ++i) {
        ComPtr<IXMLDOMNode> item;
        hr = nodes->nextNode(item.Receive());
        if (FAILED(hr)) return hr;
        if (!item) return E_FAIL;
        DOMNodeType type;
        hr = item->get_nodeType(&type);
        if (FAILED(hr)) return hr;
        if (type != NODE_ELEMENT) continue;
        hr = read(item.Get());
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

AssetKeyType KeyTypeFromName(const std::wstring& name)
{
    // The match ignores ASCII case, so "uint32" counts as UInt32; any other name gives Unknown.
    if (EqualsIgnoreAsciiCase(name, L"String")) return AssetKeyType::String;
    if (EqualsIgnoreAsciiCase(name, L"MultiString")) return AssetKeyType::MultiString;
    if (EqualsIgnoreAsciiCase(name, L"UInt32")) return AssetKeyType::UInt32;
    return AssetKeyType::Unknown;
}

HRESULT ReadGroups(IXMLDOMNode* section, CAssetMasterDB& master)
{
    return ForEachSelectedElement(section, Format(L"%ls/%ls", L"AssetGroups", L"AssetGroup"), [&](IXMLDOMNode* e) {
        std::wstring name;
        std::wstring id;
        HRESULT hr = XmlGetNodeText(e, name);
        if (FAILED(hr)) return hr;
        hr = XmlGetAttribute(e, L"id", id);
        if (FAILED(hr)) return hr;
        // A group without an id attribute or with empty text is skipped. A repeated id keeps the
        // later name.
        if (hr == S_FALSE || name.empty()) return S_OK;
        master.Groups[ParseULong(id.c_str())] = name;
        return S_OK;
    });
}

HRESULT ReadKeys(IXMLDOMNode* section, CAssetMasterDB& master)
{
    return ForEachSelectedElement(section, Format(L"%ls/%ls", L"AssetKeys", L"AssetKey"), [&](IXMLDOMNode* e) {
        CAssetKey key;
        HRESULT hr = XmlGetNodeText(e, key.Name);
        if (FAILED(hr)) return hr;
        hr = XmlGetAttribute(e, L"id", key.Id);
        if (FAILED(hr)) return hr;
        // A key needs both a name and an id; a later key with the same id replaces the earlier
        // one.
        if (key.Name.empty() || key.Id.empty()) return S_OK;
        std::wstring text;
        hr = XmlGetAttribute(e, L"type", text);
        if (FAILED(hr)) return hr;
        // Each optional attribute is applied only when it is present and non-empty; otherwise the
        // CAssetKey default stays.
        if (hr == S_OK && !text.empty()) key.Type = KeyTypeFromName(text);
        text.clear();
        hr = XmlGetAttribute(e, L"minLength", text);
        if (FAILED(hr)) return hr;
        if (hr == S_OK && !text.empty()) key.MinLength = ParseULong(text.c_str());
        text.clear();
        hr = XmlGetAttribute(e, L"maxLength", text);
        if (FAILED(hr)) return hr;
        if (hr == S_OK && !text.empty()) key.MaxLength = ParseULong(text.c_str());
        master.Keys[key.Id] = key;
        return S_OK;
    });
}

HRESULT ReadDisplayOrders(IXMLDOMNode* section, CAssetMasterDB& master)
{
    // This walks every group in master, including groups already there before this load.
    for (const auto& group : master.Groups) {
        const DWORD groupId = group.first;
        std::vector<CAssetDisplayOrder> orders;
        HRESULT hr = ForEachSelectedElement(
            section,
            Format(L"%ls/%ls[@%ls='%lu']", L"AssetDisplayOrders", L"AssetDisplayOrder", L"assetGroupId",
                   static_cast<unsigned long>(groupId)),
            [&](IXMLDOMNode* e) {
                CAssetDisplayOrder order;
                order.AssetGroupId = groupId;
                HRESULT result = XmlGetNodeText(e, order.AssetKeyId);
                if (FAILED(result)) return result;
                std::wstring position;
                result = XmlGetAttribute(e, L"order", position);
                if (FAILED(result)) return result;
                // Without an order attribute the default Order of CAssetDisplayOrder stays. The
                // value is parsed unsigned and then cast to LONG.
                if (result == S_OK) order.Order = static_cast<LONG>(ParseULong(position.c_str()));
                orders.push_back(std::move(order));
                return S_OK;
            });
        if (FAILED(hr)) return hr;
        // A group without orders in this file keeps any display orders it already had.
        if (orders.empty()) continue;
        // A stable sort, so orders with equal Order values stay in document order.
        std::stable_sort(orders.begin(), orders.end(),
                         [](const CAssetDisplayOrder& a, const CAssetDisplayOrder& b) { return a.Order < b.Order; });
        master.DisplayOrders[groupId] = std::move(orders);
    }
    return S_OK;
}

} // namespace

HRESULT LoadAssetMasterDB(const wchar_t* path, LANGID language, CAssetMasterDB& master)
{
    ComPtr<IXMLDOMDocument> document;
    HRESULT hr = XmlCreateDocument(document);
    if (FAILED(hr)) return hr;
    bool loaded = false;
    hr = XmlLoadFile(document.Get(), path, loaded);
    if (FAILED(hr)) return hr;
    // S_FALSE from the load goes back to the caller unchanged, before loaded is looked at.
    if (hr == S_FALSE) return S_FALSE;
    if (!loaded) return E_FAIL;

    ComPtr<IXMLDOMNode> root;
    hr = XmlSelectSingleNode(document.Get(), Format(L"/%ls", kRoot).c_str(), root);
    // Any answer other than S_OK ends the load, including S_FALSE when the root is not found.
    if (hr != S_OK) return hr;
    std::wstring version;  // not used; read so that a broken attribute map shows as a failure
    hr = XmlGetAttribute(root.Get(), L"version", version);
    if (FAILED(hr)) return hr;

    ComPtr<IXMLDOMNode> section;
    hr = XmlSelectSingleNode(document.Get(),
                             Format(L"/%ls/%ls[@%ls='%d']", kRoot, kSection, L"lcid", static_cast<int>(language)).c_str(),
                             section);
    if (hr != S_OK) return hr;

    hr = ReadGroups(section.Get(), master);
    if (FAILED(hr)) return hr;
    hr = ReadKeys(section.Get(), master);
    if (FAILED(hr)) return hr;
    // Groups must already be filled, because the display orders are selected per group id.
    return ReadDisplayOrders(section.Get(), master);
}
