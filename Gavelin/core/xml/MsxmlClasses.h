#pragma once
#include <windows.h>
#include <msxml2.h>

// MSXML class ids that mingw's headers lack or map to an older class.

// The version-independent DOMDocument class. mingw's CLSID_DOMDocument names the version-2 class instead.
extern const CLSID CLSID_DOMDocumentIndependent;

// IXMLDOMDocument2, which mingw's headers declare and no import library defines.
extern const IID IID_IXMLDOMDocument2Gavelin;
