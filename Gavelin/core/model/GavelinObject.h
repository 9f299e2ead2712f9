#pragma once
#include "base/Guid.h"

// Common base of the folder, group and action-log node records.
class CGavelinObject {
public:
    virtual ~CGavelinObject() = default;

    // Copied with the record; the store and the data file never set it.
    GUID ObjectId = GUID_NULL;

    bool operator==(const CGavelinObject&) const = default;
};
