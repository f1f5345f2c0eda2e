#include "host/socket_connect.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "host/signals.h"

namespace {

// A connect that a signal cut short goes on in the background, and a second connect would only
// fail (EALREADY): its outcome is waited for and read instead, unless the signal was one of the
// session's, which end it at once.
int finishInterruptedConnect(int fd) {
    pollfd p{fd, POLLOUT, 0};
    int rc = -1;
    while (!signals::anySeen() && (rc = ::poll(&p, 1, -1)) < 0 && errno == EINTR) {
    }
    if (rc < 0) return signals::anySeen() ? EINTR : errno;
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno;
    return error;
}

// The connect; the descriptor is closed on failure, errno saying why.
int connected(int fd, const sockaddr* address, socklen_t size) {
    int error = ::connect(fd, address, size) == 0 ? 0 : errno;
    if (error == EINTR) error = finishInterruptedConnect(fd);
    if (error == 0) return fd;
    ::close(fd);
    errno = error;
    return -1;
}

}  // namespace

int connectTcp(const std::string& host, const std::string& port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); rc != 0) {
        // The resolver's own words: an error number would say only "Invalid argument".
        if (rc != EAI_SYSTEM) throw std::runtime_error(::gai_strerror(rc));
        throw std::system_error(errno, std::generic_category(), "getaddrinfo");
    }
    int error = ECONNREFUSED;
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
        int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        if (connected(fd, a->ai_addr, a->ai_addrlen) >= 0) {
            ::freeaddrinfo(found);
            return fd;
        }
        error = errno;
    }
    ::freeaddrinfo(found);
    throw std::system_error(error, std::generic_category(), "connect");
}

int connectUnix(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        throw std::system_error(ENAMETOOLONG, std::generic_category(), "connect");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "socket");
    if (connected(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0)
        throw std::system_error(errno, std::generic_category(), "connect");
    return fd;
}
