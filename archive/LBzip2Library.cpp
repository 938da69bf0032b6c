// The bzip2 library's functions that the archive and format readers call
// (bzip2 entries of zip files, .tar.bz2), loaded when the first bzip2 stream
// is read (foundation/system/LOnDemandLibrary.h).

#include <bzlib.h>

#include "foundation/system/LOnDemandLibrary.h"

namespace {
constexpr const char* kBzip2 = "libbz2.so.1.0";
}  // namespace

L_ON_DEMAND_FUNCTION(kBzip2, int, BZ2_bzDecompressInit, (bz_stream * stream, int verbosity, int small),
                     (stream, verbosity, small))
L_ON_DEMAND_FUNCTION(kBzip2, int, BZ2_bzDecompress, (bz_stream * stream), (stream))
L_ON_DEMAND_FUNCTION(kBzip2, int, BZ2_bzDecompressEnd, (bz_stream * stream), (stream))
