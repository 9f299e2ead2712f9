/*
 * A frame window for view tests, built with the main window's bars around an empty view. Build
 * must run once after construction and returns false at the first window it cannot create; after
 * that the status bar and active view are registered with the frame, and tests read its panes or
 * replace the view.
 */
#pragma once
#include "views/EmptyView.h"
#include "ui/FrameWnd.h"
#include "views/ProgressStatusBar.h"
#include "views/ShellStyleSideToolBar.h"
#include "views/StaticBar.h"

#include <commctrl.h>

// A frame with the main window's bars around an empty view, laid out as the program lays them out.
struct TestFrame : CFrameWnd {
    // The command passed with the folder bar to AddBar; the caption and status bar are added with
    // 0 instead.
    static constexpr UINT kFolderBarCommand = 32771;

    CStaticBar caption;
    CProgressStatusBar status;
    CShellStyleSideToolBar folderBar;
    CEmptyView view;

    bool Build()
    {
        if (!CreateFrame(L"GavelinTestFrame", L"Gavelin", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, nullptr, nullptr)) {
            return false;
        }
        SetWindowPos(m_hWnd, nullptr, 0, 0, 640, 480, SWP_NOZORDER);
        if (!caption.Create(m_hWnd, WS_VISIBLE | WS_CLIPSIBLINGS, 128)) return false;
        if (!status.Create(m_hWnd, WS_VISIBLE, 59393)) return false;
        // Two panes of 120 each; the start page tests read and write pane 0.
        status.SetPaneWidths({120, 120});
        if (!folderBar.Create(L"フォルダ", m_hWnd, {200, 200}, false, 1044, WS_VISIBLE)) return false;
        if (!view.CreateView(m_hWnd, 59648, WS_BORDER, nullptr)) return false;
        AddBar(&caption, 0);
        AddBar(&status, 0);
        AddBar(&folderBar, kFolderBarCommand);
        SetStatusBar(&status);
        SetActiveView(&view);
        ShowWindow(m_hWnd, SW_SHOW);
        UpdateWindow(m_hWnd);
        return true;
    }
};
