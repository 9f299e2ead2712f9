/*
 * Tests the OLE drag-and-drop helpers. The first is a data object that serves one clipboard format
 * as global memory. The second is a drop source that uses the Escape key and the mouse buttons to
 * decide whether to go on, drop or cancel. The third is a drop-target base whose subclass picks
 * the effect for each drag and receives the drops. The data-object and source tests call the COM
 * methods directly. The target test needs OLE initialised and a real window, because registration
 * goes through the system drop registry.
 */
#include "ui/OleDragDrop.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

CLIPFORMAT FolderFormat()
{
    // RegisterClipboardFormatW returns the same id for the same name within a session, so each
    // call gives the one format that the data objects and the target compare.
    return static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"CF_GAVELIN_FOLDER_ID"));
}

// Offers MOVE for data that carries the folder format, and records drops.
class FolderTarget : public CDropTargetBase {
public:
    int drops = 0;
    int leaves = 0;

protected:
    // The rule offers MOVE only for data that carries the folder format. The test below shows that
    // the base then narrows this to the effects the source allows.
    DWORD OnDragOver(IDataObject* data, DWORD, POINT) override
    {
        return DataOffersFormat(data, FolderFormat()) ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
    }
    BOOL OnDrop(IDataObject*, DWORD effect, POINT) override
    {
        ++drops;
        // Every call is counted, which lets the test check that refused data never arrives here.
        // Only a MOVE drop reports success.
        return effect == DROPEFFECT_MOVE;
    }
    void OnDragLeave() override { ++leaves; }
};

}  // namespace

TEST(OleDragDrop, TheDataObjectOffersItsOneFormatInGlobalMemory)
{
    CSingleFormatDataObject* data = CSingleFormatDataObject::Create(FolderFormat(), {1, 2, 3, 4});
    ASSERT_NE(nullptr, data);
    // Each row is one query. Only the registered format, the content aspect and a tymed that
    // includes HGLOBAL pass. A failing field gets its own error code: format, tymed or aspect.
    const struct {
        CLIPFORMAT format;
        DWORD tymed;
        DWORD aspect;
        HRESULT expected;
    } cases[] = {
        {FolderFormat(), TYMED_HGLOBAL, DVASPECT_CONTENT, S_OK},
        {FolderFormat(), TYMED_HGLOBAL | TYMED_ISTREAM, DVASPECT_CONTENT, S_OK},
        {CF_TEXT, TYMED_HGLOBAL, DVASPECT_CONTENT, DV_E_FORMATETC},
        {FolderFormat(), TYMED_ISTREAM, DVASPECT_CONTENT, DV_E_TYMED},
        {FolderFormat(), TYMED_HGLOBAL, DVASPECT_ICON, DV_E_DVASPECT},
    };
    for (const auto& c : cases) {
        // An lindex of -1 asks for all of the data.
        FORMATETC format = {c.format, nullptr, c.aspect, -1, c.tymed};
        EXPECT_EQ(c.expected, data->QueryGetData(&format));
    }
    FORMATETC format = {FolderFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium = {};
    ASSERT_EQ(S_OK, data->GetData(&format, &medium));
    // The four bytes given to Create come back as a global block of exactly that size, with no
    // padding or terminator added.
    ASSERT_EQ(4u, GlobalSize(medium.hGlobal));
    const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(medium.hGlobal));
    EXPECT_EQ(0, std::memcmp(bytes, "\x01\x02\x03\x04", 4));
    GlobalUnlock(medium.hGlobal);
    // The caller frees the received medium, as the COM data contract requires.
    ReleaseStgMedium(&medium);

    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(S_OK, data->EnumFormatEtc(DATADIR_GET, &formats));
    FORMATETC listed[2] = {};
    ULONG fetched = 0;
    // Asking for two entries and getting one shows that the enumerator lists exactly the single
    // format.
    formats->Next(2, listed, &fetched);
    EXPECT_EQ(1u, fetched);
    EXPECT_EQ(FolderFormat(), listed[0].cfFormat);
    formats->Release();
    EXPECT_TRUE(DataOffersFormat(data, FolderFormat()));
    EXPECT_FALSE(DataOffersFormat(data, CF_UNICODETEXT));
    // A count of 0 after one Release shows that Create handed over the only reference.
    EXPECT_EQ(0u, data->Release());
}

TEST(OleDragDrop, TheSourceDropsOnReleaseAndCancelsOnEscape)
{
    CDropSource* source = CDropSource::Create();
    // Escape cancels even while a button is held. With the left or right button held the drag goes
    // on. Once no mouse button is down it drops, whatever modifier keys remain, as the MK_CONTROL
    // row shows.
    EXPECT_EQ(DRAGDROP_S_CANCEL, source->QueryContinueDrag(TRUE, MK_LBUTTON));
    EXPECT_EQ(S_OK, source->QueryContinueDrag(FALSE, MK_LBUTTON));
    EXPECT_EQ(S_OK, source->QueryContinueDrag(FALSE, MK_RBUTTON | MK_SHIFT));
    EXPECT_EQ(DRAGDROP_S_DROP, source->QueryContinueDrag(FALSE, 0));
    EXPECT_EQ(DRAGDROP_S_DROP, source->QueryContinueDrag(FALSE, MK_CONTROL));
    // The source draws no cursor itself and leaves OLE to use its default cursors.
    EXPECT_EQ(DRAGDROP_S_USEDEFAULTCURSORS, source->GiveFeedback(DROPEFFECT_MOVE));
    EXPECT_EQ(0u, source->Release());
}

TEST(OleDragDrop, TheTargetOffersOnlyWhatItsRuleAllowsAndTakesTheDrop)
{
    // RegisterDragDrop needs OLE on the thread. So OLE is initialised before the window and target
    // are made, and uninitialised only after the scope that destroys them.
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    {
        HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
        FolderTarget target;
        ASSERT_EQ(S_OK, target.Register(window));
        // A second registration of the same window fails, which shows that Register really entered
        // the target into the system registry.
        EXPECT_EQ(DRAGDROP_E_ALREADYREGISTERED, RegisterDragDrop(window, &target));

        CSingleFormatDataObject* folder = CSingleFormatDataObject::Create(FolderFormat(), {0, 0, 0, 0});
        CSingleFormatDataObject* text = CSingleFormatDataObject::Create(CF_UNICODETEXT, {0, 0});
        POINTL point = {10, 10};
        DWORD effect = DROPEFFECT_MOVE | DROPEFFECT_COPY;
        // The source allows MOVE and COPY and the rule offers MOVE, so DragEnter narrows the
        // effect to MOVE.
        EXPECT_EQ(S_OK, target.DragEnter(folder, MK_LBUTTON, point, &effect));
        EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), effect);
        effect = DROPEFFECT_COPY;  // the source allows no move: nothing is offered
        // DragOver gets no data argument, yet OnDragOver still receives data, so the base keeps
        // the object from DragEnter to ask the rule again.
        EXPECT_EQ(S_OK, target.DragOver(MK_LBUTTON, point, &effect));
        EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), effect);
        effect = DROPEFFECT_MOVE;
        // Drop passes the data again, and the target returns the effect that OnDrop accepted.
        EXPECT_EQ(S_OK, target.Drop(folder, 0, point, &effect));
        EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), effect);
        EXPECT_EQ(1, target.drops);

        effect = DROPEFFECT_MOVE;
        EXPECT_EQ(S_OK, target.DragEnter(text, MK_LBUTTON, point, &effect));
        EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), effect);
        EXPECT_EQ(S_OK, target.DragLeave());
        EXPECT_EQ(1, target.leaves);
        effect = DROPEFFECT_MOVE;
        // The rule is asked again at drop time, so the text is refused and the effect comes back
        // NONE even though the call succeeds.
        EXPECT_EQ(S_OK, target.Drop(text, 0, point, &effect));
        EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), effect);
        EXPECT_EQ(1, target.drops);  // data the target does not take never reaches OnDrop

        folder->Release();
        text->Release();
        // RegisterDragDrop keeps a reference to this stack object, so the target is revoked before
        // both it and the window go away.
        target.Revoke();
        DestroyWindow(window);
    }
    OleUninitialize();
}
