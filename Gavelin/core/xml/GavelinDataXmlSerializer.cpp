/*
 * Turns a store's six record arrays into the XML tree below Gavelin/Settings and back. Serialize
 * builds one list element per array with WriteList, whose writer makes one element per record
 * through WriteRecords, each filled from the record's field table by WriteFields; assets instead
 * write their id and a Properties element by hand. Deserialize checks root and versions, then
 * finds each list by path with ReadList and rebuilds its records through ReadRecords and
 * ReadFields, which walk the same field table. Hosts carry a nested placements list handled by the
 * same helpers.
 */
#include "GavelinDataXmlSerializer.h"

#include "XmlRecordReader.h"
#include "XmlRecordWriter.h"
#include "base/Text.h"
#include "model/RecordFields.h"

namespace {

// The six lists in the order both writing and reading go through them.
constexpr const wchar_t* kHosts = L"Hosts";
constexpr const wchar_t* kFolders = L"Folders";
constexpr const wchar_t* kGroups = L"Groups";
constexpr const wchar_t* kNetworks = L"Networks";
constexpr const wchar_t* kExternalPrograms = L"ExternalPrograms";
constexpr const wchar_t* kAssets = L"Assets";

// Calls read(element) for every element node of the list in document order; text, comments and the like are passed
// over. A failure to fetch a node or its type, or of read, ends the walk with that result. The list is walked with
// nextNode: Wine's get_item counts from the first child on every call, which made a list of thousands quadratic.
template <typename Read>
HRESULT ForEachElement(IXMLDOMNodeList* nodes, Read&& read)
{
    if (!nodes) return E_POINTER;
    long count = 0;
    HRESULT hr = nodes->get_length(&count);
    if (FAILED(hr)) return hr;
    // The count is taken once; nextNode goes on from the list's current position, so the list must
    // not have been walked before it arrives here.
    for (long i = 0; i < count; ++i) {
        ComPtr<IXMLDOMNode> node;
        hr = nodes->nextNode(node.Receive());
        if (FAILED(hr)) return hr;
        // A list that yields fewer nodes than get_length reported ends the walk with E_FAIL
        // instead of handing read a null node.
        if (!node) return E_FAIL;
        DOMNodeType type;
        hr = node->get_nodeType(&type);
        if (FAILED(hr)) return hr;
        // Example: when whitespace text nodes sit between three records, get_length counts them
        // too, but only the three elements reach read.
        if (type != NODE_ELEMENT) continue;
        hr = read(node.Get());
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

template <typename Read>
HRESULT ForEachChildElement(IXMLDOMNode* parent, Read&& read)
{
    // Only the direct children of parent are walked, elements only; a null parent is E_POINTER.
    if (!parent) return E_POINTER;
    ComPtr<IXMLDOMNodeList> children;
    HRESULT hr = parent->get_childNodes(children.Receive());
    if (FAILED(hr)) return hr;
    return ForEachElement(children.Get(), std::forward<Read>(read));
}

// Reads every element child of the list as one record of R, starting each from R's defaults.
template <typename R, typename Fill>
HRESULT ReadRecords(IXMLDOMNode* list, std::vector<R>& records, Fill&& fill)
{
    if (!list) return E_POINTER;
    ComPtr<IXMLDOMNodeList> children;
    HRESULT hr = list->get_childNodes(children.Receive());
    if (FAILED(hr)) return hr;
    // The array is emptied only after the children are fetched, so a failed fetch leaves it as it
    // was.
    records.clear();
    return ForEachElement(children.Get(), [&](IXMLDOMNode* element) {
        R record;
        CXmlRecordReader reader(element);
        // fill reports nothing itself; field faults gather in the reader and are checked once the
        // whole record is filled.
        fill(reader, element, record);
        HRESULT result = reader.Result();
        // A failing record is not added and ends the walk, leaving the records before it in the
        // array.
        if (FAILED(result)) return result;
        records.push_back(std::move(record));
        return S_OK;
    });
}

// Appends one element of that name per record, filled field by field before it joins the list.
template <typename R, typename Fill>
HRESULT WriteRecords(IXMLDOMDocument* document, IXMLDOMNode* list, const wchar_t* name,
                     const std::vector<R>& records, Fill&& fill)
{
    if (!list) return E_POINTER;
    for (const R& record : records) {
        ComPtr<IXMLDOMElement> element;
        HRESULT hr = XmlCreateElement(document, name, element);
        // A failure returns at once with the earlier records already appended, so list then holds
        // only a leading part of the records.
        if (FAILED(hr)) return hr;
        CXmlRecordWriter writer(document, element.Get());
        hr = fill(writer, element.Get(), record);
        if (FAILED(hr)) return hr;
        hr = XmlAppendChild(list, element.Get());
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// The fields of the record's table, each as one child element in the table's order.
template <typename R>
void WriteFields(CXmlRecordWriter& w, const R& record)
{
    // FieldsOf<R>() fixes both element names and their order, and ReadFields walks the same table,
    // so a field added there is written and read with no change here.
    for (const RecordField<R>& field : FieldsOf<R>()) {
        const wchar_t* name = field.FileName();
        switch (field.kind) {
        case FieldKind::Text: w.Text(name, record.*field.text); break;
        case FieldKind::Number: w.Number(name, record.*field.number); break;
        case FieldKind::Flag: w.Flag(name, record.*field.number); break;
        case FieldKind::IPv4: w.IPv4(name, record.*field.number); break;
        case FieldKind::Guid: w.Guid(name, record.*field.guid); break;
        case FieldKind::Mac: w.Mac(name, record.*field.mac); break;
        }
    }
}

template <typename R>
void ReadFields(CXmlRecordReader& r, R& record)
{
    for (const RecordField<R>& field : FieldsOf<R>()) {
        const wchar_t* name = field.FileName();
        switch (field.kind) {
        case FieldKind::Text: r.Text(name, record.*field.text); break;
        case FieldKind::Number:
        // Flag and Number fields both go through the number reader into the member Flag wrote
        // from, so what Flag writes must read back as a number.
        case FieldKind::Flag: r.Number(name, record.*field.number); break;
        case FieldKind::IPv4: r.IPv4(name, record.*field.number); break;
        case FieldKind::Guid: r.Guid(name, record.*field.guid); break;
        case FieldKind::Mac: r.Mac(name, record.*field.mac); break;
        }
    }
}

template <typename R>
using ListWriter = HRESULT (*)(IXMLDOMDocument*, IXMLDOMNode*, const std::vector<R>&);

template <typename R>
HRESULT WriteList(IXMLDOMDocument* document, IXMLDOMNode* settings, const wchar_t* name,
                  const std::vector<R>& records, ListWriter<R> write)
{
    ComPtr<IXMLDOMElement> list;
    HRESULT hr = XmlCreateElement(document, name, list);
    if (FAILED(hr)) return hr;
    hr = write(document, list.Get(), records);
    if (FAILED(hr)) return hr;
    // The list joins settings only after all its records are in it; for hosts, settings is the
    // Host element, so the placements list follows the host's fields.
    return XmlAppendChild(settings, list.Get());
}

template <typename R>
using ListReader = HRESULT (*)(IXMLDOMNode*, std::vector<R>&);

// A missing list reaches the reader as no node, which fails with E_POINTER: a data file holds all six lists.
template <typename R>
HRESULT ReadList(IXMLDOMDocument* document, const wchar_t* name, std::vector<R>& records, ListReader<R> read)
{
    ComPtr<IXMLDOMNode> list;
    // Example: name "Hosts" gives the absolute path /Gavelin/Settings/Hosts; only the first match
    // is read, so a second Hosts element is passed over.
    HRESULT hr = XmlSelectSingleNode(document, Format(L"/%ls/%ls/%ls", L"Gavelin", L"Settings", name).c_str(), list);
    if (FAILED(hr)) return hr;
    return read(list.Get(), records);
}

} // namespace

HRESULT CGavelinDataXmlSerializer::Serialize(IXMLDOMDocument* document, const CGavelinData& data, LPCWSTR version)
{
    ComPtr<IXMLDOMElement> settings;
    // Settings arrives with ExportKey already inside it, so the six lists follow it in the order
    // below.
    HRESULT hr = XmlBuildGavelinRoot(document, version, settings);
    if (FAILED(hr)) return hr;
    // The first failure ends the build with the document only part-built; SaveToFile then leaves
    // the file untouched.
    hr = WriteList<CHost>(document, settings.Get(), kHosts, data.Hosts, &WriteHostElements);
    if (FAILED(hr)) return hr;
    hr = WriteList<CFolder>(document, settings.Get(), kFolders, data.Folders, &WriteFolderElements);
    if (FAILED(hr)) return hr;
    hr = WriteList<CGroup>(document, settings.Get(), kGroups, data.Groups, &WriteGroupElements);
    if (FAILED(hr)) return hr;
    hr = WriteList<CNetwork>(document, settings.Get(), kNetworks, data.Networks, &WriteNetworkElements);
    if (FAILED(hr)) return hr;
    hr = WriteList<CExternalProgram>(document, settings.Get(), kExternalPrograms, data.ExternalPrograms,
                                     &WriteExternalProgramElements);
    if (FAILED(hr)) return hr;
    return WriteList<CAssetInfo>(document, settings.Get(), kAssets, data.Assets, &WriteAssetElements);
}

HRESULT CGavelinDataXmlSerializer::Deserialize(IXMLDOMDocument* document, CGavelinData& data, LPCWSTR minVersion,
                                               LPCWSTR maxVersion)
{
    // Root name and both version bounds are checked before any list is touched, so a rejected file
    // leaves data unchanged.
    HRESULT hr = CheckRoot(document, minVersion, maxVersion);
    if (FAILED(hr)) return hr;
    // Each list is found by its own path, so the order of the lists inside Settings does not
    // matter when reading.
    hr = ReadList<CHost>(document, kHosts, data.Hosts, &ReadHostElements);
    if (FAILED(hr)) return hr;
    hr = ReadList<CFolder>(document, kFolders, data.Folders, &ReadFolderElements);
    if (FAILED(hr)) return hr;
    hr = ReadList<CGroup>(document, kGroups, data.Groups, &ReadGroupElements);
    if (FAILED(hr)) return hr;
    hr = ReadList<CNetwork>(document, kNetworks, data.Networks, &ReadNetworkElements);
    if (FAILED(hr)) return hr;
    hr = ReadList<CExternalProgram>(document, kExternalPrograms, data.ExternalPrograms, &ReadExternalProgramElements);
    if (FAILED(hr)) return hr;
    return ReadList<CAssetInfo>(document, kAssets, data.Assets, &ReadAssetElements);
}

HRESULT CGavelinDataXmlSerializer::WriteHostElements(IXMLDOMDocument* document, IXMLDOMNode* list,
                                                     const std::vector<CHost>& hosts)
{
    return WriteRecords(document, list, L"Host", hosts,
                        [document](CXmlRecordWriter& w, IXMLDOMElement* element, const CHost& host) {
                            WriteFields(w, host);
                            // The fields' result is checked before the placements list is built,
                            // so a field failure stops this host there.
                            HRESULT hr = w.Result();
                            if (FAILED(hr)) return hr;
                            // WriteList always creates the list element, so a host with no
                            // placements still gets an empty ExternalProgramOrders.
                            return WriteList<CExternalProgramOrder>(document, element, L"ExternalProgramOrders",
                                                                    host.ExternalProgramOrders,
                                                                    &WriteProgramOrderElements);
                        });
}

HRESULT CGavelinDataXmlSerializer::WriteProgramOrderElements(IXMLDOMDocument* document, IXMLDOMNode* list,
                                                             const std::vector<CExternalProgramOrder>& orders)
{
    return WriteRecords(document, list, L"ExternalProgramOrder", orders,
                        [](CXmlRecordWriter& w, IXMLDOMElement*, const CExternalProgramOrder& order) {
                            WriteFields(w, order);
                            return w.Result();
                        });
}

HRESULT CGavelinDataXmlSerializer::WriteFolderElements(IXMLDOMDocument* document, IXMLDOMNode* list,
                                                       const std::vector<CFolder>& folders)
{
    return WriteRecords(document, list, L"Folder", folders,
                        [](CXmlRecordWriter& w, IXMLDOMElement*, const CFolder& folder) {
                            WriteFields(w, folder);
                            return w.Result();
                        });
}

HRESULT CGavelinDataXmlSerializer::WriteGroupElements(IXMLDOMDocument* document, IXMLDOMNode* list,
                                                      const std::vector<CGroup>& groups)
{
    return WriteRecords(document, list, L"Group", groups,
                        [](CXmlRecordWriter& w, IXMLDOMElement*, const CGroup& group) {
                            WriteFields(w, group);
                            return w.Result();
                        });
}

HRESULT CGavelinDataXmlSerializer::WriteNetworkElements(IXMLDOMDocument* document, IXMLDOMNode* list,
                                                        const std::vector<CNetwork>& networks)
{
    return WriteRecords(document, list, L"Network", networks,
                        [](CXmlRecordWriter& w, IXMLDOMElement*, const CNetwork& network) {
                            WriteFields(w, network);
                            return w.Result();
                        });
}

HRESULT CGavelinDataXmlSerializer::WriteExternalProgramElements(IXMLDOMDocument* document, IXMLDOMNode* list,
                                                                const std::vector<CExternalProgram>& programs)
{
    return WriteRecords(document, list, L"ExternalProgram", programs,
                        [](CXmlRecordWriter& w, IXMLDOMElement*, const CExternalProgram& program) {
                            WriteFields(w, program);
                            return w.Result();
                        });
}

HRESULT CGavelinDataXmlSerializer::WriteAssetElements(IXMLDOMDocument* document, IXMLDOMNode* list,
                                                      const std::vector<CAssetInfo>& assets)
{
    return WriteRecords(document, list, L"Asset", assets,
                        [document](CXmlRecordWriter& w, IXMLDOMElement* element, const CAssetInfo& asset) {
                            // The id is the only fixed field; assets do not go through a field
                            // table.
                            w.Guid(L"AssetId", asset.AssetId);
                            HRESULT hr = w.Result();
                            if (FAILED(hr)) return hr;
                            ComPtr<IXMLDOMElement> properties;
                            // Properties is built apart and appended to the asset only once every
                            // property is written, even when there are none.
                            hr = XmlCreateElement(document, L"Properties", properties);
                            if (FAILED(hr)) return hr;
                            CXmlRecordWriter propertyWriter(document, properties.Get());
                            // The names are data: XmlAppendTextElement refuses one that is no XML name.
                            for (const auto& [name, value] : asset.Properties) propertyWriter.Text(name.c_str(), value);
                            // The writer's result is checked once after the loop, so a name
                            // refused anywhere in it fails this asset and the whole Serialize.
                            hr = propertyWriter.Result();
                            if (FAILED(hr)) return hr;
                            return XmlAppendChild(element, properties.Get());
                        });
}

HRESULT CGavelinDataXmlSerializer::ReadHostElements(IXMLDOMNode* list, std::vector<CHost>& hosts)
{
    return ReadRecords(list, hosts, [](CXmlRecordReader& r, IXMLDOMNode* element, CHost& host) {
        // Host fields are read through the field table before the nested placements, which sit in
        // their own child list.
        ReadFields(r, host);
        // A damaged placement list costs the host its remaining placements, never the host itself.
        ComPtr<IXMLDOMNodeList> orders;
        // The path selects only children named ExternalProgramOrder inside ExternalProgramOrders,
        // so, unlike the lists above, an element of another name there is skipped.
        if (XmlSelectNodes(element, Format(L"%ls/%ls", L"ExternalProgramOrders", L"ExternalProgramOrder").c_str(),
                           orders) == S_OK) {
            // Any selection result but S_OK, including no match, leaves the placements as the
            // default host has them; the placement read's own result is not passed on.
            ReadProgramOrderElements(orders.Get(), host.ExternalProgramOrders);
        }
    });
}

HRESULT CGavelinDataXmlSerializer::ReadProgramOrderElements(IXMLDOMNodeList* nodes,
                                                            std::vector<CExternalProgramOrder>& orders)
{
    // The array is emptied before ForEachElement checks for null, so a null nodes gives an empty
    // array and E_POINTER.
    orders.clear();
    return ForEachElement(nodes, [&](IXMLDOMNode* element) {
        CExternalProgramOrder order;
        CXmlRecordReader r(element);
        ReadFields(r, order);
        // A placement with a faulty field ends the walk; those before it stay in orders.
        HRESULT hr = r.Result();
        if (FAILED(hr)) return hr;
        orders.push_back(std::move(order));
        return S_OK;
    });
}

HRESULT CGavelinDataXmlSerializer::ReadFolderElements(IXMLDOMNode* list, std::vector<CFolder>& folders)
{
    // Folders, groups, networks and external programs are read purely from their field tables.
    return ReadRecords(list, folders, [](CXmlRecordReader& r, IXMLDOMNode*, CFolder& folder) {
        ReadFields(r, folder);
    });
}

HRESULT CGavelinDataXmlSerializer::ReadGroupElements(IXMLDOMNode* list, std::vector<CGroup>& groups)
{
    return ReadRecords(list, groups, [](CXmlRecordReader& r, IXMLDOMNode*, CGroup& group) {
        ReadFields(r, group);
    });
}

HRESULT CGavelinDataXmlSerializer::ReadNetworkElements(IXMLDOMNode* list, std::vector<CNetwork>& networks)
{
    return ReadRecords(list, networks, [](CXmlRecordReader& r, IXMLDOMNode*, CNetwork& network) {
        ReadFields(r, network);
    });
}

HRESULT CGavelinDataXmlSerializer::ReadExternalProgramElements(IXMLDOMNode* list,
                                                               std::vector<CExternalProgram>& programs)
{
    return ReadRecords(list, programs, [](CXmlRecordReader& r, IXMLDOMNode*, CExternalProgram& program) {
        ReadFields(r, program);
    });
}

HRESULT CGavelinDataXmlSerializer::ReadAssetElements(IXMLDOMNode* list, std::vector<CAssetInfo>& assets)
{
    return ReadRecords(list, assets, [](CXmlRecordReader& r, IXMLDOMNode*, CAssetInfo& asset) {
        // An id fault is held in r and checked by ReadRecords after this lambda returns, so the
        // properties are still read first.
        r.Guid(L"AssetId", asset.AssetId);
        // A damaged property list costs the asset its remaining properties, never the asset itself.
        ComPtr<IXMLDOMNode> properties;
        // Any result but S_OK leaves Properties as the default asset has them; the result of
        // ReadAssetProperties is not passed on.
        if (r.Child(L"Properties", properties) == S_OK) ReadAssetProperties(properties.Get(), asset);
    });
}

HRESULT CGavelinDataXmlSerializer::ReadAssetProperties(IXMLDOMNode* properties, CAssetInfo& asset)
{
    return ForEachChildElement(properties, [&](IXMLDOMNode* element) {
        std::wstring name;
        std::wstring value;
        // The element's node name becomes the key, matching the writer, which uses each key as an
        // element name.
        HRESULT hr = XmlGetNodeName(element, name);
        if (FAILED(hr)) return hr;
        hr = XmlGetNodeText(element, value);
        if (FAILED(hr)) return hr;
        // A repeated name keeps the last value: children Color "red" then Color "blue" leave Color
        // mapped to "blue".
        asset.Properties[name] = value;
        return S_OK;
    });
}
