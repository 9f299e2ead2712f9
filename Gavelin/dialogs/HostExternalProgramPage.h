#pragma once
#include "HoverBitmapButton.h"

#include "ui/ListViewCtrl.h"
#include "HostPropertyPage.h"

#include "model/Host.h"

#include <vector>

// The host sheet's page of one host's external programs: the programs its row menu offers, in their order, at most
// ten, chosen from the store's catalogue.
class CHostExternalProgramPage : public CHostPropertyPage {
public:
    static constexpr size_t kMaxPrograms = 10;

    // The sheet holds it for one host only; the catalogue is the store of the sheet's context.
    explicit CHostExternalProgramPage(CHostPropertySheet& sheet);

    // The arrow pictures for a snapped DPI: normal, pressed, focused, disabled and hover, up or down.
    struct ArrowBitmaps {
        UINT Normal, Pressed, Focused, Disabled, Hover;
    };
    static ArrowBitmaps ArrowBitmapsForDpi(int snappedDpi, bool up);

    const std::vector<CExternalProgramOrder>& GetPrograms() const { return m_programs; }
    CHoverBitmapButton& UpButton() { return m_up; }
    CHoverBitmapButton& DownButton() { return m_down; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    bool OnCommand(UINT id, UINT notifyCode, HWND control) override;
    bool OnNotify(NMHDR& header, LRESULT& result) override;

private:
    void SetUpArrow(CHoverBitmapButton& button, int id, bool up);
    void FillList();
    void UpdateButtons();
    int SelectedRow() const;
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnMove(int by);
    // The store's catalogue; FALSE when there is no store or it cannot be read.
    bool ReadCatalogue(std::vector<CExternalProgram>& programs) const;
    // The choice dialog on the catalogue; FALSE unless a program was chosen.
    bool ChooseProgram(const std::vector<CExternalProgram>& programs, int& index);

    std::vector<CExternalProgramOrder> m_programs;
    CHoverBitmapButton m_up;
    CHoverBitmapButton m_down;
};
