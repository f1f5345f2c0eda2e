#include "host/socket_connect.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The connect, retried when a signal cuts it short; the descriptor is closed on failure.
int connected(int fd, const sockaddr* address, socklen_t size) {
    int rc = 0;
    do {
        rc = ::connect(fd, address, size);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) return fd;
    const int error = errno;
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
        throw std::system_error(rc == EAI_SYSTEM ? errno : EINVAL, std::generic_category(), ::gai_strerror(rc));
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
