/*
 * Cuts the caller off from the machine's networks and checks the result: after unshare it switches
 * loopback on, then walks the interface list and accepts nothing but "lo". The first step that
 * fails ends the function with its reason.
 */
#include "NetworkNamespace.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace aravis_test
{

std::string EnterPrivateNetwork()
{
    if (unshare(CLONE_NEWNET) != 0)
        return std::string("cannot create a network namespace (") + std::strerror(errno) + "; root is needed)";
    const int probe = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return "cannot open a socket in the new network namespace";
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    // Loopback starts out down in a new namespace. The flags are read first so that adding IFF_UP
    // keeps the others.
    const bool up = ioctl(probe, SIOCGIFFLAGS, &request) == 0 &&
                    (request.ifr_flags |= IFF_UP, ioctl(probe, SIOCSIFFLAGS, &request) == 0);
    close(probe);
    if (!up)
        return "cannot bring the loopback interface up in the new network namespace";
    // Nothing but loopback may be there.
    struct if_nameindex* names = if_nameindex();
    bool onlyLoopback = names != nullptr;
    for (struct if_nameindex* n = names; n != nullptr && n->if_index != 0; ++n)
        onlyLoopback = onlyLoopback && std::strcmp(n->if_name, "lo") == 0;
    if (names != nullptr)
        if_freenameindex(names);
    return onlyLoopback ? "" : "the new network namespace holds more than the loopback interface";
}

}  // namespace aravis_test
