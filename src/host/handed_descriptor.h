#pragma once
#include <string>

// What a descriptor that the host left open for the door is, looked at without touching it.
struct HandedDescriptor {
    enum class Kind { notOpen, socket, terminal, other };
    Kind kind = Kind::notOpen;
    int error = 0;  // notOpen: why the look failed
};

HandedDescriptor lookAtDescriptor(int fd);

// "not open (Bad file descriptor)", "a socket", "neither a socket nor a terminal", for messages.
std::string descriptorInWords(const HandedDescriptor& handed);
