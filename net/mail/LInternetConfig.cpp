/*
 * Begins no session: a given pointer becomes null and the answer is false.
 */
#include "net/mail/LInternetConfig.h"

bool StartInternetConfigSession(LInternetConfigInstance** instance) {
    if (instance) *instance = nullptr;
    return false;
}
