// Folders: names unique among siblings without regard to ASCII case, paths, moves and deletion, and folder data whose
// parent chain goes round in a circle.
#include "StoreTestSupport.h"

#include "store/FolderChildren.h"

using namespace storetest;

namespace {

// The helpers check each store call with EXPECT, so a failure is reported but the test continues
// with an empty value.
class FolderOperationsTest : public StoreTest {
protected:
    // On failure the path stays empty, because GetFolderPath leaves its output alone when it
    // fails.
    std::wstring PathOf(const GUID& id)
    {
        std::wstring path;
        EXPECT_EQ(m_store.GetFolderPath(id, path), S_OK);
        return path;
    }
    // Keeps the store's listing order, so tests can check the sort.
    std::vector<std::wstring> ChildNames(const GUID& parent)
    {
        std::vector<CFolder> folders;
        EXPECT_EQ(m_store.GetFolders(parent, folders), S_OK);
        std::vector<std::wstring> names;
        for (const auto& folder : folders) names.push_back(folder.FolderName);
        return names;
    }
    // Writes the parent id straight into the raw record and skips MoveFolder's checks, which is
    // how the cyclic data below is built.
    void SetParent(const GUID& folder, const GUID& parent)
    {
        SetRawText(RecordPath(L"Folders", folder), L"ParentFolderId", GuidToString(parent));
    }
};

// Only A to Z fold: "abc" and "aBc" collide with the top-level "ABC", while full-width, accented
// and trailing-space variants are distinct. Uniqueness holds per parent.
TEST_F(FolderOperationsTest, NamesAreUniqueAmongSiblingsIgnoringAsciiCaseOnly)
{
    const GUID office = AddFolder(L"ABC");
    const GUID other = AddFolder(L"Other");
    struct Case {
        const wchar_t* name;
        GUID parent;
        HRESULT expected;
    } cases[] = {
        {L"abc", GUID_NULL, E_FOLDER_NAME_EXISTS},
        {L"aBc", GUID_NULL, E_FOLDER_NAME_EXISTS},
        {L"abc", other, S_OK},             // another parent
        {L"ＡＢＣ", GUID_NULL, S_OK},      // full-width letters do not fold
        {L"Äbc", GUID_NULL, S_OK},
        {L"äbc", GUID_NULL, S_OK},         // nor do accented ones: Äbc and äbc are two names
        {L"ABC ", GUID_NULL, S_OK},
        {L"abc", office, S_OK},            // a child may share its parent's name
    };
    // All cases share one store, so each successful add stays there and later cases see it.
    for (const auto& c : cases) {
        CFolder folder = Folder(c.name, c.parent);
        EXPECT_EQ(m_store.AddFolder(folder), c.expected) << testing::PrintToString(std::wstring(c.name));
        EXPECT_EQ(IsNullGuid(folder.FolderId), c.expected != S_OK) << "only a stored folder gets its id";
    }
}

// GetFolders empties its array first: three prefilled entries become exactly the three top-level
// folders, not six. They come back sorted although they were added b, a, c, and an unknown parent
// gives an empty list with S_OK.
TEST_F(FolderOperationsTest, ListingsArePerParentSortedAndEmptyTheArrayFirst)
{
    const GUID b = AddFolder(L"b");
    AddFolder(L"a");
    AddFolder(L"c");
    AddFolder(L"x", b);
    std::vector<CFolder> folders(3);
    ASSERT_EQ(m_store.GetFolders(GUID_NULL, folders), S_OK);
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(ChildNames(GUID_NULL), (std::vector<std::wstring>{L"a", L"b", L"c"}));
    EXPECT_EQ(ChildNames(b), std::vector<std::wstring>{L"x"});
    EXPECT_TRUE(ChildNames(NewId()).empty());
}

TEST_F(FolderOperationsTest, TheListingOfAllFoldersGroupsIntoTheSameChildListings)
{
    // Names whose locale order is not their code order, added out of order, on three levels.
    const GUID b = AddFolder(L"b");
    AddFolder(L"あ");
    AddFolder(L"a10");
    const GUID a9 = AddFolder(L"a9");
    const GUID upperB = AddFolder(L"B", a9);
    const GUID x = AddFolder(L"x", b);
    AddFolder(L"X", upperB);
    AddFolder(L"ｱ", x);
    AddFolder(L"ア", x);
    AddFolder(L"_", x);

    // GetAllFolders appends instead: one prefilled entry plus ten folders gives 11, and that entry
    // is erased before grouping. The ten sit under five parents: four at the top, one under a9,
    // one under b, one under B and three under x.
    std::vector<CFolder> all(1);
    ASSERT_EQ(m_store.GetAllFolders(all), S_OK);
    ASSERT_EQ(all.size(), 11u) << "appends to what the array holds";
    all.erase(all.begin());
    const FolderChildren children = MapFolderChildren(all);
    auto ids = [](const std::vector<CFolder>& folders) {
        std::vector<std::wstring> texts;
        for (const auto& folder : folders) texts.push_back(GuidToString(folder.FolderId) + L" " + folder.FolderName);
        return texts;
    };
    size_t grouped = 0;
    // Each group must equal GetFolders for its parent in ids and order, so the full listing sorts
    // as the child listings do. The sum check shows that no folder falls outside the five groups.
    for (const GUID& parent : {GUID_NULL, b, a9, upperB, x}) {
        std::vector<CFolder> listed;
        ASSERT_EQ(m_store.GetFolders(parent, listed), S_OK);
        const auto found = children.find(parent);
        ASSERT_NE(found, children.end());
        EXPECT_EQ(ids(found->second), ids(listed)) << testing::PrintToString(GuidToString(parent));
        grouped += found->second.size();
    }
    EXPECT_EQ(grouped, all.size());
    EXPECT_EQ(children.size(), 5u);

    // One unreadable folder fails the whole listing, as it fails every child listing.
    const GUID broken = AddFolder(L"broken", b);
    // Without its FolderName value the record cannot be read. Even the listing of x, which is not
    // broken's parent, then fails with kNotFound.
    DeleteRawValue(RecordPath(L"Folders", broken), L"FolderName");
    std::vector<CFolder> none;
    EXPECT_EQ(m_store.GetAllFolders(none), kNotFound);
    EXPECT_EQ(m_store.GetFolders(x, none), kNotFound);
}

TEST_F(FolderOperationsTest, PathsAndTheRootRecord)
{
    const GUID a = AddFolder(L"A");
    const GUID b = AddFolder(L"B", a);
    // The root's path is "/", and names are joined by "/" below it. An unknown id gives kNotFound
    // and leaves the output untouched.
    EXPECT_EQ(PathOf(GUID_NULL), L"/");
    EXPECT_EQ(PathOf(a), L"/A");
    EXPECT_EQ(PathOf(b), L"/A/B");
    std::wstring path = L"untouched";
    EXPECT_EQ(m_store.GetFolderPath(NewId(), path), kNotFound);
    EXPECT_EQ(path, L"untouched");

    // Reading the root gives a blank name and a null id but leaves ObjectId as it was.
    CFolder root;
    root.FolderName = L"x";
    root.ObjectId = a;
    EXPECT_EQ(m_store.GetFolder(GUID_NULL, root), S_OK);
    EXPECT_EQ(root.FolderName, L"");
    EXPECT_TRUE(IsNullGuid(root.FolderId));
    EXPECT_TRUE(GuidEquals(root.ObjectId, a)) << "the root read leaves ObjectId alone";
}

TEST_F(FolderOperationsTest, UpdateChecksTheNameAmongSiblings)
{
    const GUID a = AddFolder(L"A");
    AddFolder(L"B");
    CFolder folder;
    ASSERT_EQ(m_store.GetFolder(a, folder), S_OK);

    // The sibling check skips the folder itself, so "a" (its own name in another case) is
    // accepted, while "b" collides with B.
    folder.FolderName = L"b";
    EXPECT_EQ(m_store.UpdateFolder(folder), E_FOLDER_NAME_EXISTS);
    folder.FolderName = L"a";
    EXPECT_EQ(m_store.UpdateFolder(folder), S_OK) << "a folder may keep its own name in another case";
    folder.FolderAttribute = 7;
    EXPECT_EQ(m_store.UpdateFolder(folder), S_OK);
    CFolder read;
    ASSERT_EQ(m_store.GetFolder(a, read), S_OK);
    EXPECT_EQ(read.FolderName, L"a");
    EXPECT_EQ(read.FolderAttribute, 7u);

    CFolder gone = Folder(L"gone");
    gone.FolderId = NewId();
    EXPECT_EQ(m_store.UpdateFolder(gone), kNotFound);

    // Folder() leaves FolderId null, so this updates the root: it succeeds and writes the root's
    // blank values back into the object, whatever name, parent and attribute it carried.
    CFolder root = Folder(L"name", a);
    root.FolderAttribute = 3;
    EXPECT_EQ(m_store.UpdateFolder(root), S_OK);
    EXPECT_EQ(root.FolderName, L"");
    EXPECT_TRUE(IsNullGuid(root.ParentFolderId));
    EXPECT_EQ(root.FolderAttribute, 0u);
}

// The cases share one tree, so successful moves change it for later cases. E goes to /D, then A
// goes under the single folder named "A/X" (a slash in a name does not split it), then B goes to
// the top.
TEST_F(FolderOperationsTest, MoveRules)
{
    // /A/B/C, /D, /A/E, and a top-level folder whose own name is "A/X".
    const GUID a = AddFolder(L"A");
    const GUID b = AddFolder(L"B", a);
    const GUID c = AddFolder(L"C", b);
    const GUID d = AddFolder(L"D");
    const GUID e = AddFolder(L"E", a);
    const GUID slashed = AddFolder(L"A/X");
    AddFolder(L"C", d);

    struct Case {
        const char* what;
        GUID folder;
        GUID newParent;
        HRESULT expected;
        const wchar_t* pathAfter;
    } cases[] = {
        {"the root", GUID_NULL, d, E_FOLDER_IS_ROOT, nullptr},
        {"onto itself", b, b, E_FOLDER_MOVE_TO_SELF, nullptr},
        {"below its grandchild", a, c, E_FOLDER_MOVE_TO_DESCENDANT, nullptr},
        {"below its child", b, c, E_FOLDER_MOVE_TO_DESCENDANT, nullptr},
        {"into a folder that has a child of its name", c, d, E_FOLDER_NAME_EXISTS, nullptr},
        {"below a folder that is gone", e, NewId(), kNotFound, nullptr},
        {"a folder that is gone", NewId(), d, kNotFound, nullptr},
        {"below its parent's sibling", e, d, S_OK, L"/D/E"},
        {"below a folder named like a path below it", a, slashed, S_OK, L"/A/X/A"},
        {"to the top level", b, GUID_NULL, S_OK, L"/B"},
    };
    // The loop variable is c2 so that it does not hide the folder c.
    for (const auto& c2 : cases) {
        EXPECT_EQ(m_store.MoveFolder(c2.folder, c2.newParent), c2.expected) << c2.what;
        if (c2.pathAfter) {
            EXPECT_EQ(PathOf(c2.folder), c2.pathAfter) << c2.what;
        }
    }
    // C stayed under B through both moves: /A/B/C, then /A/X/A/B/C, then /B/C.
    EXPECT_EQ(PathOf(c), L"/B/C") << "a moved folder takes its subtree along";
}

TEST_F(FolderOperationsTest, DeleteRemovesTheSubtreeWithItsHostsAndAssetRecords)
{
    const GUID a = AddFolder(L"A");
    const GUID b = AddFolder(L"B", a);
    const GUID c = AddFolder(L"C", b);
    const GUID keep = AddFolder(L"Keep");
    CHost inA = AddHost(L"PC", a);
    CHost inC = AddHost(L"PC", c);
    CHost kept = AddHost(L"PC", keep);
    CHost top = AddHost(L"PC");

    // A recursive delete removes A, B and C, the hosts in them and those hosts' asset records. The
    // hosts in Keep and at the top remain, so two hosts are left. A second delete finds nothing.
    ASSERT_EQ(m_store.DeleteFolder(a, TRUE), S_OK);
    for (const GUID& id : {a, b, c}) EXPECT_FALSE(KeyExists(RecordPath(L"Folders", id)));
    for (const CHost& host : {inA, inC}) {
        EXPECT_FALSE(KeyExists(RecordPath(L"Hosts", host.HostId)));
        EXPECT_FALSE(KeyExists(RecordPath(L"Assets", host.AssetId)));
    }
    std::vector<CHost> hosts;
    ASSERT_EQ(m_store.GetHosts(hosts), S_OK);
    EXPECT_EQ(hosts.size(), 2u);
    EXPECT_TRUE(KeyExists(RecordPath(L"Assets", kept.AssetId)));
    EXPECT_EQ(ChildNames(GUID_NULL), std::vector<std::wstring>{L"Keep"});
    EXPECT_EQ(m_store.DeleteFolder(a, TRUE), kNotFound);
    (void)top;
}

TEST_F(FolderOperationsTest, DeleteWithoutRecursionLeavesTheChildrenBehind)
{
    const GUID a = AddFolder(L"A");
    const GUID b = AddFolder(L"B", a);
    // B's record survives as an orphan: it is not listed under the root, and its path cannot be
    // built because its parent is gone.
    ASSERT_EQ(m_store.DeleteFolder(a, FALSE), S_OK);
    EXPECT_TRUE(KeyExists(RecordPath(L"Folders", b)));
    EXPECT_TRUE(ChildNames(GUID_NULL).empty());
    std::wstring path;
    EXPECT_EQ(m_store.GetFolderPath(b, path), kNotFound);
}

TEST_F(FolderOperationsTest, DeletingTheRootFailsAtOnce)
{
    const GUID a = AddFolder(L"A");
    CHost host = AddHost(L"PC");
    // The root is refused with or without recursion, before anything is touched.
    EXPECT_EQ(m_store.DeleteFolder(GUID_NULL, TRUE), E_FOLDER_IS_ROOT);
    EXPECT_EQ(m_store.DeleteFolder(GUID_NULL, FALSE), E_FOLDER_IS_ROOT);
    EXPECT_TRUE(KeyExists(RecordPath(L"Folders", a)));
    EXPECT_TRUE(KeyExists(RecordPath(L"Hosts", host.HostId)));
}

// When parent chains loop (A and B point at each other, S points at itself), path, delete and
// moves into the loop return kInvalidData instead of following the loop. Delete checks first, so
// nothing is removed. Moving A under the healthy C breaks the loop: B keeps A as its parent, which
// gives /C/A/B, and the host in A is then found as /C/A/PC.
TEST_F(FolderOperationsTest, CyclicFolderDataEndsInAFailure)
{
    // A and B name each other as parent; C is a healthy top-level folder; S is its own parent.
    const GUID a = AddFolder(L"A");
    const GUID b = AddFolder(L"B", a);
    const GUID c = AddFolder(L"C");
    const GUID s = AddFolder(L"S");
    SetParent(a, b);
    SetParent(s, s);
    CHost inA = AddHost(L"PC", a);

    for (const GUID& id : {a, b, s}) {
        std::wstring path = L"untouched";
        EXPECT_EQ(m_store.GetFolderPath(id, path), kInvalidData);
        EXPECT_EQ(path, L"untouched");
    }
    EXPECT_EQ(m_store.DeleteFolder(a, TRUE), kInvalidData);
    EXPECT_EQ(m_store.DeleteFolder(s, TRUE), kInvalidData);
    EXPECT_TRUE(KeyExists(RecordPath(L"Folders", a))) << "refused before anything was deleted";
    EXPECT_TRUE(KeyExists(RecordPath(L"Hosts", inA.HostId)));
    EXPECT_EQ(m_store.MoveFolder(c, a), kInvalidData);
    EXPECT_EQ(m_store.MoveFolder(c, s), kInvalidData);
    EXPECT_EQ(m_store.MoveFolder(a, c), S_OK) << "moving out of the circle mends it";
    EXPECT_EQ(PathOf(b), L"/C/A/B");

    std::vector<CHost> hosts;
    EXPECT_EQ(m_store.GetHostsByPath(L"/C/A/PC", hosts), S_OK);
    EXPECT_EQ(hosts.size(), 1u);
    ASSERT_EQ(m_store.DeleteFolder(c, TRUE), S_OK);
    EXPECT_FALSE(KeyExists(RecordPath(L"Hosts", inA.HostId)));
}

} // namespace
