// The resolver library's message parsers that the mail exchanger lookup
// calls, loaded when the first answer is parsed
// (foundation/system/LOnDemandLibrary.h). The queries themselves are in the
// C library.

#include <arpa/nameser.h>

#include "foundation/system/LOnDemandLibrary.h"

namespace {
constexpr const char* kResolver = "libresolv.so.2";
}  // namespace

L_ON_DEMAND_FUNCTION(kResolver, int, ns_initparse, (const unsigned char* answer, int length, ns_msg* message) noexcept,
                     (answer, length, message))
L_ON_DEMAND_FUNCTION(kResolver, int, ns_parserr, (ns_msg * message, ns_sect section, int index, ns_rr* record) noexcept,
                     (message, section, index, record))
L_ON_DEMAND_FUNCTION(kResolver, unsigned int, ns_get16, (const unsigned char* bytes) noexcept, (bytes))
