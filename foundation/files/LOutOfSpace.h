#pragma once
// A write the disk had no room for: full (ENOSPC) or over the user's quota
// (EDQUOT). Freeing space, or another place, may let it through.

#include <cerrno>

inline bool LIsOutOfSpaceError(int error) { return error == ENOSPC || error == EDQUOT; }
