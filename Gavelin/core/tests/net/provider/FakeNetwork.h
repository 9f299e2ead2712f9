#pragma once
#include <windows.h>

#include "support/TestPaths.h"

#include <filesystem>
#include <fstream>
#include <string>

// The network that the tests' network provider (GavelinFakeNetworkProvider.dll, registered in the build's prefix)
// serves to this process for as long as this object lives: the text (format in FakeNetworkProvider.cpp) in a scratch
// file named by GAVELIN_FAKE_NETWORK. A program started meanwhile inherits it. Without one the network is empty.
class FakeNetwork {
public:
    explicit FakeNetwork(const std::string& text)
    {
        std::ofstream(std::filesystem::path(Path()), std::ios::binary) << text;
        SetEnvironmentVariableW(L"GAVELIN_FAKE_NETWORK", Path().c_str());
    }
    ~FakeNetwork() { SetEnvironmentVariableW(L"GAVELIN_FAKE_NETWORK", nullptr); }
    FakeNetwork(const FakeNetwork&) = delete;
    FakeNetwork& operator=(const FakeNetwork&) = delete;

    std::wstring Path() const { return m_folder.Path(L"network.txt"); }

private:
    ScratchFolder m_folder;
};
