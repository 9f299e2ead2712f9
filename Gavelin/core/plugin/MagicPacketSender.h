#pragma once
#include "PluginLibrary.h"

// A loaded magic-packet sender plug-in (family MPS). SendPacket is optional: null when the DLL lacks it, and the
// caller reports E_NOTIMPL.
class CMagicPacketSender : public CPluginLibrary {
public:
    ~CMagicPacketSender() override;

    // Binds the exports: the required ones in order (the first that is missing fails the binding), then the optional.
    HRESULT Bind();
    // FreeLibrary; when it succeeds the handle and every export pointer are cleared.
    bool Unload();

    MPSSendPacketProc SendPacket = nullptr;
};
