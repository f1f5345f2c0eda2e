/*
 * Opens, accepts and connects IPv4 stream sockets on 127.0.0.1. A listener binds port 0 and reads
 * back the port the kernel assigned, which a client then passes to connectLoopback. TcpHost holds
 * one listener for its lifetime; accepted and connected descriptors are the caller's to close.
 */
#include "tcp_host.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace {

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

void setBuffer(int fd, int option, int size) {
    // A size of 0 keeps the kernel's default buffer.
    if (size > 0) setsockopt(fd, SOL_SOCKET, option, &size, sizeof size);
}

}  // namespace

int loopbackListener(int& port, int receiveBuffer) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    setBuffer(fd, SO_RCVBUF, receiveBuffer);
    sockaddr_in address = loopback(0);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd, 1);
    socklen_t size = sizeof address;
    // After bind the local address still says port 0; getsockname fills in the assigned one.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    return fd;
}

int acceptWithin(int listener, int timeoutMs) {
    pollfd p{listener, POLLIN, 0};
    // poll gives 0 on a timeout and -1 on an error, an interrupting signal included.
    if (poll(&p, 1, timeoutMs) != 1) return -1;
    return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

int connectLoopback(int port, int type, int sendBuffer) {
    const int fd = socket(AF_INET, SOCK_STREAM | type, 0);
    setBuffer(fd, SO_SNDBUF, sendBuffer);
    const sockaddr_in address = loopback(port);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

TcpHost::TcpHost() { listener = loopbackListener(port); }

TcpHost::~TcpHost() {
    if (listener >= 0) close(listener);
}

int TcpHost::accept(int timeoutMs) const { return acceptWithin(listener, timeoutMs); }
