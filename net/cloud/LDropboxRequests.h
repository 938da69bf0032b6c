#pragma once
// The request plumbing the Dropbox client and its sign-in share.

#include <string>

#include "foundation/text/LString.h"
#include "foundation/threads/LTaskResult.h"
#include "foundation/threads/LWaitable.h"
#include "net/endpoints/LEndpointTable.h"

// POST of a form body to the API host's path (the token endpoint); the reply
// body to reply whatever the status.
LTaskResult LDropboxPostForm(LWaitable& observer, const char* path, const LString& form, LString* reply);
