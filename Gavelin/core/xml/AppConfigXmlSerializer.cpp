#include "AppConfigXmlSerializer.h"

#include "XmlRecordReader.h"
#include "XmlRecordWriter.h"
#include "base/Text.h"

#include <iterator>

namespace {

enum class Form { Number, Signed, Flag, Text, AutoRefresh };

// One child of "Configurations". Four element names differ in letter case from the fields (and registry values)
// they carry: "AutoRunDelay", "DataBaseType", "ShowToolBar", "StayTaskTray".
struct ConfigField {
    const wchar_t* element;
    Form form;
    DWORD CAppConfig::*number = nullptr;
    LONG CAppConfig::*signedNumber = nullptr;
    std::wstring CAppConfig::*text = nullptr;
};

const ConfigField kFields[] = {
    {L"AutoRefresh", Form::AutoRefresh, &CAppConfig::AutoRefresh},
    {L"AutoRunDelay", Form::Number, &CAppConfig::AutorunDelay},
    {L"ActionThreads", Form::Number, &CAppConfig::ActionThreads},
    {L"ConnectionString", Form::Text, nullptr, nullptr, &CAppConfig::ConnectionString},
    {L"DataBaseType", Form::Flag, &CAppConfig::DatabaseType},
    {L"IgnoreError", Form::Flag, &CAppConfig::IgnoreError},
    {L"LogoffLinkedActionBySuspend", Form::Flag, &CAppConfig::LogoffLinkedActionBySuspend},
    {L"LogoffLinkedActionGroupHibernate", Form::Number, &CAppConfig::LogoffLinkedActionGroupHibernate},
    {L"SkipLogoffLinkedActionByLogoff", Form::Flag, &CAppConfig::SkipLogoffLinkedActionByLogoff},
    {L"LogoffLinkedActionGroupPowerOff", Form::Number, &CAppConfig::LogoffLinkedActionGroupPowerOff},
    {L"LogoffLinkedActionGroupSuspend", Form::Number, &CAppConfig::LogoffLinkedActionGroupSuspend},
    {L"LogonLinkedActionByWakeup", Form::Flag, &CAppConfig::LogonLinkedActionByWakeup},
    {L"LogonLinkedActionGroupPowerOn", Form::Number, &CAppConfig::LogonLinkedActionGroupPowerOn},
    {L"NewsUrl", Form::Text, nullptr, nullptr, &CAppConfig::NewsUrl},
    {L"PingTimeout", Form::Number, &CAppConfig::PingTimeout},
    {L"SaveWindowPosition", Form::Flag, &CAppConfig::SaveWindowPosition},
    {L"ShowFolderBar", Form::Flag, &CAppConfig::ShowFolderBar},
    {L"ShowNews", Form::Flag, &CAppConfig::ShowNews},
    {L"ShowStatusBar", Form::Flag, &CAppConfig::ShowStatusBar},
    {L"ShowToolBar", Form::Flag, &CAppConfig::ShowToolbar},
    {L"SkipPowerOff", Form::Flag, &CAppConfig::SkipPowerOff},
    {L"StayTaskTray", Form::Flag, &CAppConfig::StayTasktray},
    {L"WindowHeight", Form::Number, &CAppConfig::WindowHeight},
    {L"WindowPosX", Form::Signed, nullptr, &CAppConfig::WindowPosX},
    {L"WindowPosY", Form::Signed, nullptr, &CAppConfig::WindowPosY},
    {L"WindowWidth", Form::Number, &CAppConfig::WindowWidth},
    {L"FolderBarWidth", Form::Number, &CAppConfig::FolderBarWidth},
    {L"HostListViewStyle", Form::Number, &CAppConfig::HostListViewStyle},
    {L"HostListViewHeaderItems", Form::Text, nullptr, nullptr, &CAppConfig::HostListViewHeaderItems},
    {L"LogOutputFolder", Form::Text, nullptr, nullptr, &CAppConfig::LogOutputFolder},
    {L"ActionLogMaxViewItems", Form::Number, &CAppConfig::ActionLogMaxViewItems},
    {L"ActionLogFileSizeLimitMB", Form::Number, &CAppConfig::ActionLogFileSizeLimitMB},
    {L"EnableActionLog", Form::Flag, &CAppConfig::EnableActionLog},
    {L"HostListViewGroupingGroupSortItem", Form::Number, &CAppConfig::HostListViewGroupingGroupSortItem},
    {L"HostListViewGroupingCustomSortKey", Form::Text, nullptr, nullptr,
     &CAppConfig::HostListViewGroupingCustomSortKey},
    {L"HostListViewGroupingSortOrderAscent", Form::Flag, &CAppConfig::HostListViewGroupingSortOrderAscent},
    {L"HostListViewSortItemIndex", Form::Signed, nullptr, &CAppConfig::HostListViewSortItemIndex},
    {L"HostListViewSortOrderAscent", Form::Flag, &CAppConfig::HostListViewSortOrderAscent},
};
static_assert(std::size(kFields) == 38);

std::wstring SettingsPath(const wchar_t* name)
{
    return Format(L"/%ls/%ls/%ls", L"Gavelin", L"Settings", name);
}

void WriteField(CXmlRecordWriter& w, const ConfigField& field, const CAppConfig& config)
{
    switch (field.form) {
    case Form::Number:
    case Form::AutoRefresh: w.Number(field.element, config.*field.number); break;
    // The 32-bit pattern: -8 is written as 4294967288 and reads back as -8.
    case Form::Signed: w.Number(field.element, static_cast<DWORD>(config.*field.signedNumber)); break;
    case Form::Flag: w.Flag(field.element, config.*field.number); break;
    case Form::Text: w.Text(field.element, config.*field.text); break;
    }
}

void ReadField(CXmlRecordReader& r, const ConfigField& field, CAppConfig& config)
{
    switch (field.form) {
    // Numbers and flags are taken as they come: a flag "2" stays 2, and ActionThreads keeps 0 and values from 15 up.
    case Form::Number:
    case Form::Flag: r.Number(field.element, config.*field.number); break;
    case Form::Signed: {
        DWORD pattern = static_cast<DWORD>(config.*field.signedNumber);
        r.Number(field.element, pattern);
        config.*field.signedNumber = static_cast<LONG>(pattern);
        break;
    }
    case Form::AutoRefresh: {
        // As the registry load reads it: 0 to 60 are minutes, larger numbers milliseconds.
        DWORD value = 0;
        if (r.Number(field.element, value)) config.*field.number = value <= 60 ? value * 60000 : value;
        break;
    }
    case Form::Text: r.Text(field.element, config.*field.text); break;
    }
}

} // namespace

HRESULT CAppConfigXmlSerializer::Serialize(IXMLDOMDocument* document, const CAppConfig& config, LPCWSTR version)
{
    ComPtr<IXMLDOMElement> settings;
    HRESULT hr = XmlBuildGavelinRoot(document, version, settings);
    if (FAILED(hr)) return hr;

    ComPtr<IXMLDOMElement> configurations;
    hr = XmlCreateElement(document, L"Configurations", configurations);
    if (FAILED(hr)) return hr;
    CXmlRecordWriter writer(document, configurations.Get());
    for (const ConfigField& field : kFields) WriteField(writer, field, config);
    hr = writer.Result();
    if (FAILED(hr)) return hr;

    ComPtr<IXMLDOMElement> senders;
    hr = XmlCreateElement(document, L"MagicPacketSenders", senders);
    if (FAILED(hr)) return hr;
    hr = WriteMagicPacketSenders(document, senders.Get(), config.MagicPacketSenders);
    if (FAILED(hr)) return hr;

    hr = XmlAppendChild(settings.Get(), senders.Get());
    if (FAILED(hr)) return hr;
    return XmlAppendChild(settings.Get(), configurations.Get());
}

HRESULT CAppConfigXmlSerializer::WriteMagicPacketSenders(IXMLDOMDocument* document, IXMLDOMNode* senders,
                                                         const std::vector<CMagicPacketSenderSetting>& list)
{
    for (const CMagicPacketSenderSetting& entry : list) {
        ComPtr<IXMLDOMElement> element;
        HRESULT hr = XmlCreateElement(document, L"MagicPacketSender", element);
        if (FAILED(hr)) return hr;
        CXmlRecordWriter w(document, element.Get());
        w.IPv4(L"BroadcastAddress", entry.BroadcastAddress);
        w.Text(L"DisplayName", entry.DisplayName);
        w.Guid(L"SenderId", entry.SenderId);
        w.Text(L"SenderOption", entry.SenderOption);
        hr = w.Result();
        if (FAILED(hr)) return hr;
        hr = XmlAppendChild(senders, element.Get());
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT CAppConfigXmlSerializer::Deserialize(IXMLDOMDocument* document, CAppConfig& config, LPCWSTR minVersion,
                                             LPCWSTR maxVersion)
{
    HRESULT hr = CheckRoot(document, minVersion, maxVersion);
    if (FAILED(hr)) return hr;

    ComPtr<IXMLDOMNode> configurations;
    hr = XmlSelectSingleNode(document, SettingsPath(L"Configurations").c_str(), configurations);
    if (FAILED(hr)) return hr;
    ComPtr<IXMLDOMNodeList> senders;
    hr = XmlSelectNodes(document, Format(L"%ls/%ls", SettingsPath(L"MagicPacketSenders").c_str(),
                                         L"MagicPacketSender").c_str(),
                        senders);
    if (FAILED(hr)) return hr;
    long senderCount = 0;
    hr = senders->get_length(&senderCount);
    if (FAILED(hr)) return hr;
    if (!configurations && senderCount == 0) return E_XML_INVALID_DATA;

    CAppConfig loaded(config);
    if (configurations) {
        CXmlRecordReader reader(configurations.Get());
        for (const ConfigField& field : kFields) ReadField(reader, field, loaded);
        hr = reader.Result();
        if (FAILED(hr)) return hr;
    }
    hr = ReadMagicPacketSenders(senders.Get(), loaded.MagicPacketSenders);
    if (FAILED(hr)) return hr;
    config = loaded;
    return S_OK;
}

HRESULT CAppConfigXmlSerializer::ReadMagicPacketSenders(IXMLDOMNodeList* nodes,
                                                        std::vector<CMagicPacketSenderSetting>& list)
{
    if (!nodes) return E_POINTER;
    long count = 0;
    HRESULT hr = nodes->get_length(&count);
    if (FAILED(hr)) return hr;
    list.clear();
    for (long i = 0; i < count; ++i) {
        ComPtr<IXMLDOMNode> node;
        hr = nodes->nextNode(node.Receive());
        if (FAILED(hr)) return hr;
        if (!node) return E_FAIL;
        DOMNodeType type;
        hr = node->get_nodeType(&type);
        if (FAILED(hr)) return hr;
        if (type != NODE_ELEMENT) continue;
        CMagicPacketSenderSetting entry;
        CXmlRecordReader r(node.Get());
        r.IPv4(L"BroadcastAddress", entry.BroadcastAddress);
        r.Text(L"DisplayName", entry.DisplayName);
        r.Guid(L"SenderId", entry.SenderId);
        r.Text(L"SenderOption", entry.SenderOption);
        hr = r.Result();
        if (FAILED(hr)) return hr;
        list.push_back(std::move(entry));
    }
    return S_OK;
}
