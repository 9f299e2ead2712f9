#pragma once
#include <vector>

#include "GavelinXmlSerializer.h"
#include "model/GavelinData.h"

template <>
struct XmlFileVersions<CGavelinData> {
    static constexpr const wchar_t* Written = L"3.00";
    static constexpr const wchar_t* Minimum = L"2.00";
    static constexpr const wchar_t* Maximum = L"3.00";
};

// The data file (".gvdata", and the initial data "Gavelin.gvdata"): every record of a store below
// Gavelin/Settings, one list element per kind of record, one child element per field.
class CGavelinDataXmlSerializer : public CGavelinXmlSerializer<CGavelinData> {
public:
    // Fills an empty container list by list. On failure the lists before the failing one are complete, the failing
    // one holds what was read of it; callers discard the container then. A file without one of the six lists fails
    // with E_POINTER.
    HRESULT Deserialize(IXMLDOMDocument* document, CGavelinData& data, LPCWSTR minVersion,
                        LPCWSTR maxVersion) override;
    // Builds the whole tree; an asset property name that is no XML name fails with E_XML_INVALID_DATA.
    HRESULT Serialize(IXMLDOMDocument* document, const CGavelinData& data, LPCWSTR version) override;

    static HRESULT WriteHostElements(IXMLDOMDocument* document, IXMLDOMNode* list, const std::vector<CHost>& hosts);
    static HRESULT WriteProgramOrderElements(IXMLDOMDocument* document, IXMLDOMNode* list,
                                             const std::vector<CExternalProgramOrder>& orders);
    static HRESULT WriteFolderElements(IXMLDOMDocument* document, IXMLDOMNode* list,
                                       const std::vector<CFolder>& folders);
    static HRESULT WriteGroupElements(IXMLDOMDocument* document, IXMLDOMNode* list, const std::vector<CGroup>& groups);
    static HRESULT WriteNetworkElements(IXMLDOMDocument* document, IXMLDOMNode* list,
                                        const std::vector<CNetwork>& networks);
    static HRESULT WriteExternalProgramElements(IXMLDOMDocument* document, IXMLDOMNode* list,
                                                const std::vector<CExternalProgram>& programs);
    static HRESULT WriteAssetElements(IXMLDOMDocument* document, IXMLDOMNode* list,
                                      const std::vector<CAssetInfo>& assets);

    // Each reader empties its array and reads every element child of the list, whatever its name.
    static HRESULT ReadHostElements(IXMLDOMNode* list, std::vector<CHost>& hosts);
    static HRESULT ReadProgramOrderElements(IXMLDOMNodeList* nodes, std::vector<CExternalProgramOrder>& orders);
    static HRESULT ReadFolderElements(IXMLDOMNode* list, std::vector<CFolder>& folders);
    static HRESULT ReadGroupElements(IXMLDOMNode* list, std::vector<CGroup>& groups);
    static HRESULT ReadNetworkElements(IXMLDOMNode* list, std::vector<CNetwork>& networks);
    static HRESULT ReadExternalProgramElements(IXMLDOMNode* list, std::vector<CExternalProgram>& programs);
    static HRESULT ReadAssetElements(IXMLDOMNode* list, std::vector<CAssetInfo>& assets);
    // Each element child of "Properties" is one property: its name the key, its text the value.
    static HRESULT ReadAssetProperties(IXMLDOMNode* properties, CAssetInfo& asset);
};
