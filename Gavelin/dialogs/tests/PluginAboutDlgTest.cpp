#include "testing/DialogDriver.h"
#include "dialogs/ModuleAboutDlg.h"
#include "dialogs/VirtualMachineControllerAboutDlg.h"
#include "res/Resource.h"

#include <gtest/gtest.h>

#include <cwchar>

using namespace DialogDriver;

namespace {

PLUGININFOW Record()
{
    PLUGININFOW info = {};
    info.Size = kPluginInfoSize;
    // The percent sign checks that the name passes into the title as plain text.
    wcscpy(info.DisplayName, L"エージェント 100%");
    wcscpy(info.FileName, L"GVMGVAgent.dll");
    wcscpy(info.Copyright, L"Copyright (C) Tanwick");
    wcscpy(info.Description, L"ホストのエージェントに接続します。");
    info.VersionMajor = 3;
    info.VersionMinor = 1;
    info.VersionBuild = 0;
    info.VersionRevision = 5;
    return info;
}

}  // namespace

TEST(PluginAboutDlg, BothBoxesShowTheRecordInTheirOwnTemplate)
{
    PLUGININFOW info = Record();
    CModuleAboutDlg module;
    CVirtualMachineControllerAboutDlg controller;
    for (CPluginAboutDlg* box : {static_cast<CPluginAboutDlg*>(&module), static_cast<CPluginAboutDlg*>(&controller)}) {
        box->PluginInfo = &info;
        ASSERT_TRUE(box->Create());
        EXPECT_EQ(L"エージェント 100% のバージョン情報", Text(box->m_hWnd));
        EXPECT_EQ(L"エージェント 100%\n\nGVMGVAgent.dll Version 3.1.0.5\n\nCopyright (C) Tanwick",
                  ItemText(box->m_hWnd, IDC_PLUGIN_TEXT));
        EXPECT_EQ(L"ホストのエージェントに接続します。", ItemText(box->m_hWnd, IDC_PLUGIN_DESCRIPTION));
        EXPECT_NE(0, SendDlgItemMessageW(box->m_hWnd, IDC_PLUGIN_ICON, STM_GETICON, 0, 0));
        Click(box->m_hWnd, IDOK);
    }
    EXPECT_EQ(IDD_MODULE_ABOUT, module.m_templateId);
    EXPECT_EQ(IDD_VM_CONTROLLER_ABOUT, controller.m_templateId);
}

TEST(PluginAboutDlg, WithoutARecordTheTemplateStaysAsItIs)
{
    CModuleAboutDlg box;
    ASSERT_TRUE(box.Create());
    EXPECT_EQ(L"%1 のバージョン情報", Text(box.m_hWnd));
    EXPECT_EQ(L"", ItemText(box.m_hWnd, IDC_PLUGIN_TEXT));
}

TEST(PluginAboutDlg, TextsOfARecordWithoutTerminatorsStopAtTheirFields)
{
    PLUGININFOW info = Record();
    // Every character is filled, so neither field has a terminator; the text stops after 64
    // characters of each.
    for (WCHAR& c : info.DisplayName) c = L'D';
    for (WCHAR& c : info.FileName) c = L'F';
    const std::wstring text = CPluginAboutDlg::FormatPluginText(info);
    EXPECT_EQ(std::wstring(64, L'D') + L"\n\n" + std::wstring(64, L'F') + L" Version 3.1.0.5\n\nCopyright (C) Tanwick",
              text);
    EXPECT_EQ(std::wstring(64, L'D') + L" のバージョン情報", CPluginAboutDlg::FormatPluginTitle(L"%1 のバージョン情報", info));
}
