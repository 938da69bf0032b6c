#pragma once
// Local sockets between instances of the program.
//
// Instances find each other through Unix-domain stream sockets named after a
// channel: ".spipe.<channel>" in the program's runtime folder, which is
// private to the user (0700). The application's own channel is its one-word
// product name. A connection is only ever made to, and accepted from, a
// process of the same user: both ends check the other's user id.

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

#include "foundation/text/LString.h"

// The channel of the application's single-instance socket.
inline constexpr const char kLApplicationChannel[] = "Tessary";

// The socket path of a channel. False, with an empty path, when the runtime
// folder cannot be had, the channel name is empty or holds a '/', or the
// path does not fit a socket address.
bool IpcSocketPath(LShortString& path, const char* channel);

// Fills the address of the socket at the path and its length. A path that
// does not fit sun_path (107 bytes and the terminator) is refused, never cut:
// a cut path would name another socket.
bool LSocketAddress(const char* path, sockaddr_un* address, socklen_t* length);

// The effective user id of the process at the other end of a connected
// socket, as the kernel recorded it when the connection was made.
bool LSocketPeerUser(int descriptor, uid_t* user);

// Connects to the socket at the path. The descriptor is non-blocking and
// close-on-exec; -1 when no socket file exists (nothing is tried), when
// nobody listens, or when the listening process belongs to another user.
int IpcConnectPath(const char* path);

// Connects to the channel's socket (IpcSocketPath, IpcConnectPath): the
// descriptor, or -1 when no instance of this user listens on it.
bool IpcConnect(int* descriptor, const char* channel);
