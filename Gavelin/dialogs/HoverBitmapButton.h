#pragma once
#include "base/ScopedGdi.h"
#include "ui/Window.h"

// An owner-drawn button that shows one of its pictures: normal, pressed, focused or disabled by its state, and a
// picture of its own while the mouse is over it and it is not pressed. The owner loads the pictures.
class CHoverBitmapButton : public CWindow {
public:
    enum class Picture { Normal, Pressed, Focused, Disabled, Hover };
    // The picture a button shows for its drawing state (ODS_ flags) and whether the mouse is over it. A picture that
    // was not loaded falls back to the normal one.
    static Picture ChoosePicture(bool hovering, UINT drawState);

    // Takes over a button of a dialog template (BS_OWNERDRAW).
    bool SubclassButton(HWND button);
    // The four state pictures (bitmap resources of the program); FALSE when the normal one cannot be loaded.
    bool LoadBitmaps(UINT normal, UINT pressed, UINT focused, UINT disabled);
    bool LoadHoverBitmap(UINT hover);
    // Sizes the button, keeping its top-left corner.
    void SizeTo(int width, int height);
    bool IsHovering() const { return m_hovering; }
    bool HasPicture(Picture picture) const { return Bitmap(picture) != nullptr; }

    bool OnReflectedMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HBITMAP Bitmap(Picture picture) const;
    void Draw(const DRAWITEMSTRUCT& item) const;
    void SetHovering(bool hovering);

    ScopedBitmap m_bitmaps[5];
    bool m_hovering = false;
};
