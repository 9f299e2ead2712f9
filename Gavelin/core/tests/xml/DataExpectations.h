#pragma once
#include "model/GavelinData.h"

// gtest expectations: every field that the data file carries is equal, list by list and in order. A host's own
// AssetInfo and a placement's copy of the program fields are not carried and not compared.
void ExpectSameData(const CGavelinData& expected, const CGavelinData& actual);

// A GUID from its braced text; fails the test on bad text.
GUID Id(const wchar_t* text);
