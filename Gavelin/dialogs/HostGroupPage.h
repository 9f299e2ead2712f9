#pragma once
#include "GavelinGroupListBox.h"
#include "HostPropertyPage.h"

// The groups of the hosts: one check per group, indeterminate where several hosts differ; a group left indeterminate
// keeps each host's bit.
class CHostGroupPage : public CHostPropertyPage {
public:
    explicit CHostGroupPage(CHostPropertySheet& sheet);

    const CGavelinGroupListBox& GetList() const { return m_list; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnApply() override;

private:
    CGavelinGroupListBox m_list;
};
