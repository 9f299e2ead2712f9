#pragma once
#include "HostGeneralPage.h"

// The general page of several hosts: only what hosts may share (comment, subnet mask, broadcast address, power
// module). A field left blank, or the module list left without a selection, keeps every host's value.
class CHostMultipleGeneralPage : public CHostGeneralPage {
public:
    explicit CHostMultipleGeneralPage(CHostPropertySheet& sheet);

    static FieldTable<CHost> Fields();

protected:
    BOOL OnInitDialog() override;
    BOOL OnApply() override;
};
