#pragma once
// Loopback TCP for the tests' hosts and callers: ports of the kernel's choosing, never another
// address.

// A listening socket (close-on-exec) on 127.0.0.1; `port` is set to its port. A receive buffer
// above 0 is set before listening, so that accepted connections take it over.
int loopbackListener(int& port, int receiveBuffer = 0);
// The next connection on `listener` (close-on-exec), or -1 when none came within the time.
int acceptWithin(int listener, int timeoutMs);
// A socket connected to 127.0.0.1:port, or -1. `type` adds to SOCK_STREAM (SOCK_CLOEXEC, or 0
// for a socket a child inherits); a send buffer above 0 is set first.
int connectLoopback(int port, int type, int sendBuffer = 0);

// A host listening on a loopback port, for the door or a caller's client to connect to.
struct TcpHost {
    TcpHost();
    ~TcpHost();
    TcpHost(const TcpHost&) = delete;
    TcpHost& operator=(const TcpHost&) = delete;
    // The next connection (close-on-exec), or -1 when none came within the time.
    int accept(int timeoutMs = 5000) const;
    int listener = -1;
    int port = 0;
};
