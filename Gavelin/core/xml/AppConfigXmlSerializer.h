#pragma once
#include <vector>

#include "GavelinXmlSerializer.h"
#include "config/AppConfig.h"

template <>
struct XmlFileVersions<CAppConfig> {
    static constexpr const wchar_t* Written = L"3.01";
    static constexpr const wchar_t* Minimum = L"2.00";
    static constexpr const wchar_t* Maximum = L"3.01";
};

// The settings file (".gvconfig"): the settings below Gavelin/Settings/Configurations and the magic-packet sender
// entries below Gavelin/Settings/MagicPacketSenders. StartupBootGroups and the run-program history are not carried.
class CAppConfigXmlSerializer : public CGavelinXmlSerializer<CAppConfig> {
public:
    // Reads the whole file into a copy of config and puts it into config only when everything was read, so a
    // failure leaves the live settings as they were. A file that holds neither "Configurations" nor any sender entry
    // (a data file chosen by mistake) is refused with E_XML_INVALID_DATA: it would otherwise empty the sender list.
    HRESULT Deserialize(IXMLDOMDocument* document, CAppConfig& config, LPCWSTR minVersion,
                        LPCWSTR maxVersion) override;
    HRESULT Serialize(IXMLDOMDocument* document, const CAppConfig& config, LPCWSTR version) override;

    // One "MagicPacketSender" per entry, in list order.
    static HRESULT WriteMagicPacketSenders(IXMLDOMDocument* document, IXMLDOMNode* senders,
                                           const std::vector<CMagicPacketSenderSetting>& list);
    // Replaces the list by the entries of the element nodes in nodes.
    static HRESULT ReadMagicPacketSenders(IXMLDOMNodeList* nodes, std::vector<CMagicPacketSenderSetting>& list);
};
