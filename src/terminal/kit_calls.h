#pragma once
#include <cstdint>
#include <string_view>

struct Door;

// The program's side of the kit: each call that can find the carrier gone throws CarrierLost
// after the kit has returned, when the carrier-loss handler is armed.
void comSendText(Door& door, std::string_view text);
int comSendChar(Door& door, std::uint8_t byte);
int comCharWaiting(Door& door);
std::uint8_t comReadChar(Door& door);
void comFlushInput(Door& door);
