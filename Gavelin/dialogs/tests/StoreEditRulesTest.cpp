/*
 * Checks EditUntilStored, which opens an edit dialog, tries to store its result and reports a
 * refusal, against a table of scripted cases. Each case gives the user's OK or Cancel per dialog
 * and the store's answer per attempt; the run is compared on the order of steps, on whether it
 * ended stored, and on the reported results. A refusal is reported after the dialog has closed and
 * the dialog opens again, while E_DATABASE_NOT_AVAILABLE is reported once and ends the loop.
 */
#include "dialogs/StoreEditRules.h"

#include "model/ResultCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Each case: what the user does in each dialog that opens (true: OK), what the store answers each time, and the
// steps seen ("edit", "store", "report").
TEST(StoreEditRules, ARefusalIsReportedAfterTheDialogAndTheDialogOpensAgainUntilStoredOrCancelled)
{
    const HRESULT taken = E_FOLDER_NAME_EXISTS;
    const struct {
        const char* name;
        std::vector<bool> confirms;
        std::vector<HRESULT> answers;
        bool stored;
        std::vector<std::string> steps;
    } cases[] = {
        {"stored at once", {true}, {S_OK}, true, {"edit", "store"}},
        {"cancelled at once: nothing stored", {false}, {}, false, {"edit"}},
        {"refused, then stored", {true, true}, {taken, S_OK}, true, {"edit", "store", "report", "edit", "store"}},
        {"refused, then cancelled", {true, false}, {taken}, false, {"edit", "store", "report", "edit"}},
        {"refused twice for other reasons", {true, true, true}, {E_ACCESSDENIED, taken, S_OK}, true,
         {"edit", "store", "report", "edit", "store", "report", "edit", "store"}},
        {"no store: told once, nothing to try again", {true}, {E_DATABASE_NOT_AVAILABLE}, false,
         {"edit", "store", "report"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> steps;
        std::vector<HRESULT> reported;
        size_t edits = 0, stores = 0;
        const bool stored = EditUntilStored(
            [&] {
                steps.push_back("edit");
                // Past the script the user cancels, so a loop that opened one dialog too many
                // stops instead of running on.
                return edits < c.confirms.size() && c.confirms[edits++];
            },
            [&] {
                steps.push_back("store");
                // Past the scripted answers the store answers E_UNEXPECTED, which would appear as
                // an extra step and report.
                return stores < c.answers.size() ? c.answers[stores++] : E_UNEXPECTED;
            },
            [&](HRESULT hr) {
                steps.push_back("report");
                reported.push_back(hr);
            });
        EXPECT_EQ(c.stored, stored) << c.name;
        EXPECT_EQ(c.steps, steps) << c.name;
        // Every failed answer of the script must be reported once, in the same order; S_OK answers
        // are never reported.
        std::vector<HRESULT> failures;
        for (HRESULT hr : c.answers) {
            if (FAILED(hr)) failures.push_back(hr);
        }
        EXPECT_EQ(failures, reported) << c.name;
    }
}
