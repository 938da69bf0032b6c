/*
 * Loads the zlib table on construction and mirrors the outcome in both flags.
 */
#include "archive/gzip/LZlibArchiveBase.h"

#include "archive/gzip/LZlibLibrary.h"

LZlibArchiveBase::LZlibArchiveBase() {
    loaded = LEnsureZlibApi(&errorText);
    ready = loaded;
}
