#pragma once
// The creation ("birth") time of a file.

#include <cstdint>

// Seconds since 1970 at which the file at the path (a link is followed) was
// created. File systems that do not record it give the modification time
// instead. False when the path cannot be examined.
bool LGetFileBirthTime(const char* path, std::int64_t* seconds);
