// Linked only into the kit DLL that must fail to load: it imports a function of a DLL that exists nowhere, as a plug-in
// built against a library that is not installed would.
__declspec(dllimport) int GavelinMissingDependencyFunction(void);

int CallGavelinMissingDependency(void)
{
    return GavelinMissingDependencyFunction();
}
