#pragma once
#include <windows.h>

#include "ui/ScopedGdi.h"

// Puts the program's icon of that id, 32 x 32 at 96 dpi scaled by the screen's DPI, into an icon static of a dialog.
// The dialog keeps the icon; a load that fails leaves the static empty.
ScopedIcon SetDialogIcon(HWND dialog, int staticId, UINT iconId);
