#pragma once
#include <windows.h>

#include <span>
#include <string>
#include <vector>

#include "ExternalProgram.h"
#include "ExternalProgramOrder.h"
#include "Folder.h"
#include "Group.h"
#include "Host.h"
#include "Network.h"

// The versions of the registry store: the 2010 edition's and the 2015 edition's, which added the asset records.
constexpr DWORD kStoreVersion2010 = 200;
constexpr DWORD kStoreVersion2015 = 300;

// How a field is kept. In the registry every number is a REG_DWORD, a text REG_SZ, a GUID its braced text and a MAC
// address six bytes of REG_BINARY; the data file writes each in its own text form.
enum class FieldKind {
    Text,
    Number,  // file: unsigned decimal
    Flag,    // file: "1" for anything but 0, read back as the number it holds
    IPv4,    // file: dotted, most significant byte first
    Guid,    // file: braced upper-case
    Mac,     // file: "00:1B:2C:3D:4E:5F"
};

// One field of a record: one line of its table, read by the registry store, the data file and the tests alike.
template <typename R>
struct RecordField {
    // The registry value; null for the record's id, which is the name of its key.
    const wchar_t* registryName;
    // The element in the data file: null when it is the registry name.
    const wchar_t* fileName;
    FieldKind kind;
    // The store version that brought the field: an older store neither reads nor writes it.
    DWORD since = kStoreVersion2010;
    // Written by older stores too, though only read from `since` on (the 2010 edition's unused program descriptions).
    bool writtenBefore = false;
    // A host's power status (with its addresses), which a status update writes alone.
    bool status = false;

    DWORD R::*number = nullptr;
    std::wstring R::*text = nullptr;
    GUID R::*guid = nullptr;
    BYTE (R::*mac)[6] = nullptr;

    const wchar_t* FileName() const { return fileName ? fileName : registryName; }
    bool Equal(const R& a, const R& b) const;
    // The value as text, for messages.
    std::wstring Describe(const R& record) const;
};

// Each table is in the order of the record's element in the data file.
std::span<const RecordField<CHost>> HostFields();
std::span<const RecordField<CFolder>> FolderFields();
std::span<const RecordField<CGroup>> GroupFields();
std::span<const RecordField<CNetwork>> NetworkFields();
std::span<const RecordField<CExternalProgram>> ExternalProgramFields();
// A host's placement of a program: its own fields only; the program's are read from the program record.
std::span<const RecordField<CExternalProgramOrder>> ExternalProgramOrderFields();

template <typename R>
std::span<const RecordField<R>> FieldsOf();
template <>
inline std::span<const RecordField<CHost>> FieldsOf<CHost>() { return HostFields(); }
template <>
inline std::span<const RecordField<CFolder>> FieldsOf<CFolder>() { return FolderFields(); }
template <>
inline std::span<const RecordField<CGroup>> FieldsOf<CGroup>() { return GroupFields(); }
template <>
inline std::span<const RecordField<CNetwork>> FieldsOf<CNetwork>() { return NetworkFields(); }
template <>
inline std::span<const RecordField<CExternalProgram>> FieldsOf<CExternalProgram>() { return ExternalProgramFields(); }
template <>
inline std::span<const RecordField<CExternalProgramOrder>> FieldsOf<CExternalProgramOrder>()
{
    return ExternalProgramOrderFields();
}

// The fields of the table that differ, each with both values ("Name: a | b"), for messages.
template <typename R>
std::vector<std::wstring> DescribeRecordDifferences(const R& a, const R& b)
{
    std::vector<std::wstring> lines;
    for (const RecordField<R>& field : FieldsOf<R>()) {
        if (field.Equal(a, b)) continue;
        lines.push_back(std::wstring(field.FileName()) + L": " + field.Describe(a) + L" | " + field.Describe(b));
    }
    return lines;
}
