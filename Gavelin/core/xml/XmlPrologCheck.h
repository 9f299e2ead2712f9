#pragma once
#include <windows.h>
#include <objidl.h>

#include <string_view>

// A document type declaration lets a file declare entities, which the parser expands without bound (a file of a
// hundred kilobytes can stand for gigabytes of text): files that a user picks are refused when they declare one.
// Our own files never do.

enum class XmlPrologVerdict {
    NoDocumentType,  // the prolog ends (or the bytes are no XML at all, which the parser then refuses)
    DocumentType,    // "<!DOCTYPE" before the root element
    Unreadable,      // an encoding this check cannot read (UCS-4, EBCDIC): it could hide a declaration
    NeedMore,        // the bytes end inside the prolog
};

// Looks at the first bytes of a document (all of them when `complete`): UTF-8 or another encoding in which markup is
// ASCII, or UTF-16 of either byte order, with or without a byte order mark.
XmlPrologVerdict ScanXmlProlog(std::string_view bytes, bool complete);

// Reads the stream from its start as far as the prolog goes and leaves it at its start again. S_OK when the document
// declares no document type; E_XML_INVALID_DATA (XmlDom.h) when it does or its encoding cannot be read; a read
// failure as it came.
HRESULT XmlCheckNoDocumentType(IStream* stream);
