/*
 * Moves the calling thread into a fresh network namespace and brings its loopback interface up,
 * remembering the outcome of the first attempt for later calls.
 */
#include "support/PrivateNetwork.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace gsfuzz {

namespace {

bool bringLoopbackUp()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    // The flags are read first so that writing them back keeps the bits already set.
    bool up = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (up) {
        request.ifr_flags |= IFF_UP | IFF_RUNNING;
        up = ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    close(fd);
    return up;
}

bool enterOnce()
{
    // Threads started afterwards inherit the namespace, threads already running do not, so this
    // comes before them.
    if (unshare(CLONE_NEWNET) != 0) {
        std::fprintf(stderr, "fuzz: no private network namespace (%s); the parts that fetch are skipped\n",
                     std::strerror(errno));
        return false;
    }
    if (!bringLoopbackUp()) {
        std::fprintf(stderr, "fuzz: loopback of the private namespace stays down; the parts that fetch are skipped\n");
        return false;
    }
    return true;
}

} // namespace

bool enterPrivateNetwork()
{
    static const bool entered = enterOnce();
    return entered;
}

} // namespace gsfuzz
