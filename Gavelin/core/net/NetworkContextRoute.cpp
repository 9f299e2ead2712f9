// Only the table in this file: a program whose own objects define it must not pull this file in for anything else.
#include "NetworkContextRoute.h"

#include <winnetwk.h>

extern const NetworkEnumRoute g_networkContextRoute = {WNetOpenEnumW, WNetEnumResourceW, WNetCloseEnum};
