/* Loaded before the program (LD_PRELOAD) by the privacy test: every connect
 * to an IPv4 or IPv6 address is written, one line each, to the file named by
 * TESSARY_CONNECT_LOG, then made as asked. Local sockets are not written. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

int connect(int fd, const struct sockaddr* address, socklen_t length) {
    static int (*next)(int, const struct sockaddr*, socklen_t);
    if (next == NULL) next = (int (*)(int, const struct sockaddr*, socklen_t))dlsym(RTLD_NEXT, "connect");
    const char* log = getenv("TESSARY_CONNECT_LOG");
    if (log != NULL && address != NULL && (address->sa_family == AF_INET || address->sa_family == AF_INET6)) {
        const int out = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        if (out >= 0) {
            char line[64];
            const int n = snprintf(line, sizeof line, "pid %d family %d\n", (int)getpid(), address->sa_family);
            if (n > 0) (void)!write(out, line, (size_t)n);
            close(out);
        }
    }
    return next(fd, address, length);
}
