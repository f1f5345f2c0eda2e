#pragma once
// A host listening on a loopback port of the kernel's choosing, for the door or a caller's client
// to connect to.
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
