#pragma once
#include <windows.h>

#include <string>

// The text of a list view cell, whatever its length.
std::wstring GetListViewItemText(HWND list, int row, int column);
