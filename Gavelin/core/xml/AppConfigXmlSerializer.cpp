/*
 * Maps CAppConfig to and from the settings XML. Each table field of AppConfigFields that InFile
 * accepts becomes one child of Configurations, and the sender list becomes MagicPacketSender
 * elements. When writing, XmlBuildGavelinRoot builds the root and the Settings element, and
 * MagicPacketSenders is appended before Configurations. When reading, the root is checked, both
 * sections are selected, and the fields are read into a copy of config. The copy replaces config
 * only after every step has succeeded. The record writer and reader calls are not checked one by
 * one; Result() gives the outcome after the whole record.
 */
#include "AppConfigXmlSerializer.h"

#include "XmlRecordReader.h"
#include "XmlRecordWriter.h"
#include "base/Text.h"
#include "config/AppConfigFields.h"

namespace {

// Builds an absolute path below the settings element; for example "Configurations" gives
// "/Gavelin/Settings/Configurations".
std::wstring SettingsPath(const wchar_t* name)
{
    return Format(L"/%ls/%ls/%ls", L"Gavelin", L"Settings", name);
}

void WriteField(CXmlRecordWriter& w, const AppConfigField& field, const CAppConfig& config)
{
    const wchar_t* element = field.FileName();
    switch (field.kind) {
    case SettingKind::Number: w.Number(element, config.*field.number); break;
    // A flag is written from the same DWORD member as a number, so it keeps whatever value it
    // holds.
    case SettingKind::Flag: w.Flag(element, config.*field.number); break;
    // The 32-bit pattern: -8 is written as 4294967288 and reads back as -8.
    case SettingKind::Signed: w.Number(element, static_cast<DWORD>(config.*field.signedNumber)); break;
    case SettingKind::Text:
    case SettingKind::ExpandText: w.Text(element, config.*field.text); break;
    // List settings have no element in this file.
    case SettingKind::Texts: break;
    }
}

void ReadField(CXmlRecordReader& r, const AppConfigField& field, CAppConfig& config)
{
    const wchar_t* element = field.FileName();
    switch (field.kind) {
    // Numbers and flags are taken as they come: a flag "2" stays 2, and ActionThreads keeps 0 and values from 15 up.
    case SettingKind::Number:
    case SettingKind::Flag: {
        if (field.rule != SettingRule::AutoRefresh) {
            r.Number(element, config.*field.number);
            break;
        }
        // As the registry load reads it: 0 to 60 are minutes, larger numbers milliseconds.
        DWORD value = 0;
        // For example, 5 becomes 300000 and 60 becomes 3600000, while 61 and 12345 stay as they
        // are and 0 stays 0.
        if (r.Number(element, value)) config.*field.number = value <= 60 ? value * 60000 : value;
        break;
    }
    case SettingKind::Signed: {
        // The current value is the default, so a missing element leaves it as it was. A read value
        // such as 4294967288 is cast back to -8.
        DWORD pattern = static_cast<DWORD>(config.*field.signedNumber);
        r.Number(element, pattern);
        config.*field.signedNumber = static_cast<LONG>(pattern);
        break;
    }
    case SettingKind::Text:
    case SettingKind::ExpandText: r.Text(element, config.*field.text); break;
    case SettingKind::Texts: break;
    }
}

} // namespace

HRESULT CAppConfigXmlSerializer::Serialize(IXMLDOMDocument* document, const CAppConfig& config, LPCWSTR version)
{
    ComPtr<IXMLDOMElement> settings;
    // settings is the Settings element under the new root, and both sections are attached to it.
    HRESULT hr = XmlBuildGavelinRoot(document, version, settings);
    if (FAILED(hr)) return hr;

    ComPtr<IXMLDOMElement> configurations;
    hr = XmlCreateElement(document, L"Configurations", configurations);
    if (FAILED(hr)) return hr;
    CXmlRecordWriter writer(document, configurations.Get());
    for (const AppConfigField& field : AppConfigFields()) {
        if (field.InFile()) WriteField(writer, field, config);
    }
    hr = writer.Result();
    if (FAILED(hr)) return hr;

    ComPtr<IXMLDOMElement> senders;
    hr = XmlCreateElement(document, L"MagicPacketSenders", senders);
    if (FAILED(hr)) return hr;
    hr = WriteMagicPacketSenders(document, senders.Get(), config.MagicPacketSenders);
    if (FAILED(hr)) return hr;

    // Senders are appended first, so in the file MagicPacketSenders comes before Configurations.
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
    // One of the two sections is enough. A file with senders but no Configurations keeps all the
    // other settings as they were.
    if (!configurations && senderCount == 0) return E_XML_INVALID_DATA;

    // Fields missing from the file keep their current values, because the copy starts from config.
    CAppConfig loaded(config);
    if (configurations) {
        CXmlRecordReader reader(configurations.Get());
        for (const AppConfigField& field : AppConfigFields()) {
            if (field.InFile()) ReadField(reader, field, loaded);
        }
        hr = reader.Result();
        if (FAILED(hr)) return hr;
    }
    // This runs even when there are no sender entries. So a file that has Configurations but no
    // senders leaves an empty sender list.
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
    // The list is cleared only after the length was read. During Deserialize it is the copy's
    // list, so a later failure leaves the live list alone.
    list.clear();
    for (long i = 0; i < count; ++i) {
        ComPtr<IXMLDOMNode> node;
        hr = nodes->nextNode(node.Receive());
        if (FAILED(hr)) return hr;
        // A list that ends before its reported length counts as a failure, not as a shorter list.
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
