#pragma once
#include <windows.h>
#include <msxml2.h>

#include <string>

#include "XmlDom.h"
#include "base/ComPtr.h"
#include "model/ResultCodes.h"

// The versions of one file format: the one written and the range read. Each serializer's header specialises it for
// the object it carries.
template <typename T>
struct XmlFileVersions;

// A version text "major.minor" as a number: "%d.%d" (a missing part is 0), each part mod 65536. "3.1", "3.01" and
// "3.001" are equal, and "3" equals "3.00".
DWORD XmlVersionNumber(const wchar_t* version);

// The frame every file of ours shares: the root "Gavelin" with its "version", and below it "Settings".
//
// Finds the root and reads its version (empty when the attribute is missing). A root of another name is
// E_XML_INVALID_DATA: a foreign file must never read as an empty one, or an import would replace the store with it.
HRESULT XmlReadGavelinRoot(IXMLDOMDocument* document, std::wstring& version);
// Builds "Gavelin" with its version and, as its only child, "Settings" with the empty "ExportKey" first; hands back
// "Settings" for the format's own children.
HRESULT XmlBuildGavelinRoot(IXMLDOMDocument* document, const wchar_t* version, ComPtr<IXMLDOMElement>& settings);
// Loads a file for reading: E_FAIL when the parser does not load it (missing, unreadable, not well-formed);
// E_XML_INVALID_DATA when it declares a document type, which is refused unread (XmlPrologCheck.h).
HRESULT XmlLoadGavelinFile(const wchar_t* path, ComPtr<IXMLDOMDocument>& document);
// A new document for building, with the XML declaration in it.
HRESULT XmlCreateGavelinDocument(ComPtr<IXMLDOMDocument>& document);
// Writes a built document to the file; the old file stays as it was unless the whole new one is in place.
HRESULT XmlSaveGavelinFile(IXMLDOMDocument* document, const wchar_t* path);

// Loads and saves one kind of file; the derived class reads and writes its content below the common root.
// Holds no data: make one for each load or save. The calling thread must have COM initialised.
template <typename T>
class CGavelinXmlSerializer {
public:
    virtual ~CGavelinXmlSerializer() = default;

    virtual HRESULT Deserialize(IXMLDOMDocument* document, T& object, LPCWSTR minVersion, LPCWSTR maxVersion) = 0;
    virtual HRESULT Serialize(IXMLDOMDocument* document, const T& object, LPCWSTR version) = 0;
    // E_FILE_VERSION_NOT_SUPPORTED when fileVersion is below minVersion.
    virtual HRESULT CheckMinimumVersion(LPCWSTR fileVersion, LPCWSTR minVersion)
    {
        return XmlVersionNumber(fileVersion) < XmlVersionNumber(minVersion) ? E_FILE_VERSION_NOT_SUPPORTED : S_OK;
    }
    // E_FILE_VERSION_NOT_SUPPORTED when fileVersion is above maxVersion.
    virtual HRESULT CheckMaximumVersion(LPCWSTR fileVersion, LPCWSTR maxVersion)
    {
        return XmlVersionNumber(maxVersion) < XmlVersionNumber(fileVersion) ? E_FILE_VERSION_NOT_SUPPORTED : S_OK;
    }

    // The object changes only through Deserialize; callers use it only when this succeeds.
    HRESULT LoadFromFile(LPCWSTR path, T& object)
    {
        ComPtr<IXMLDOMDocument> document;
        HRESULT hr = XmlLoadGavelinFile(path, document);
        if (FAILED(hr)) return hr;
        return Deserialize(document.Get(), object, XmlFileVersions<T>::Minimum, XmlFileVersions<T>::Maximum);
    }

    // Nothing touches the file until the whole document is built and turned into bytes.
    HRESULT SaveToFile(LPCWSTR path, const T& object)
    {
        ComPtr<IXMLDOMDocument> document;
        HRESULT hr = XmlCreateGavelinDocument(document);
        if (FAILED(hr)) return hr;
        hr = Serialize(document.Get(), object, XmlFileVersions<T>::Written);
        if (FAILED(hr)) return hr;
        return XmlSaveGavelinFile(document.Get(), path);
    }

protected:
    // What Deserialize does first: the root, then both version checks; nothing of the content is read before them.
    HRESULT CheckRoot(IXMLDOMDocument* document, LPCWSTR minVersion, LPCWSTR maxVersion)
    {
        std::wstring version;
        HRESULT hr = XmlReadGavelinRoot(document, version);
        if (FAILED(hr)) return hr;
        hr = CheckMinimumVersion(version.c_str(), minVersion);
        if (FAILED(hr)) return hr;
        return CheckMaximumVersion(version.c_str(), maxVersion);
    }
};
