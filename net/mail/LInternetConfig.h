#pragma once
// Sessions with the system's shared Internet preferences. The Linux desktop
// keeps no such shared mail preferences, so no session is ever begun: the
// mail settings then start from their own defaults.

// An open session (none exists on this system).
struct LInternetConfigInstance;

// Ends the session the instance holds (it becomes null) and begins a
// read-only one; answers whether one was begun, always false here.
bool StartInternetConfigSession(LInternetConfigInstance** instance);
