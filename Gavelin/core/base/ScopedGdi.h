#pragma once
#include <windows.h>

#include "ScopedObject.h"

// A GDI object the program created (pen, brush, font, bitmap, region); never one selected into a device context.
template <typename T>
using GdiObjectTraits = NullHandleTraits<T, DeleteObject>;
using ScopedGdiObject = ScopedObject<GdiObjectTraits<HGDIOBJ>>;
using ScopedFont = ScopedObject<GdiObjectTraits<HFONT>>;
using ScopedBitmap = ScopedObject<GdiObjectTraits<HBITMAP>>;
using ScopedBrush = ScopedObject<GdiObjectTraits<HBRUSH>>;
using ScopedPen = ScopedObject<GdiObjectTraits<HPEN>>;

// An icon the program created or loaded with LoadImage without LR_SHARED; shared icons are never destroyed.
using IconTraits = NullHandleTraits<HICON, DestroyIcon>;
using ScopedIcon = ScopedObject<IconTraits>;

// A menu that belongs to no window (a window destroys its own menu bar).
using MenuTraits = NullHandleTraits<HMENU, DestroyMenu>;
using ScopedMenu = ScopedObject<MenuTraits>;
