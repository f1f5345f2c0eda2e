#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

struct Door;

// The program's side of the kit: each call that can find the carrier gone throws CarrierLost
// after the kit has returned, when the carrier-loss handler is armed.
// Every text bound for the caller passes comSendTexts: the texts in turn, then one look for a
// carrier loss and a signal, so that a line's colour, text and line end cost one look.
void comSendTexts(Door& door, std::initializer_list<std::string_view> texts);
void comSendText(Door& door, std::string_view text);
// What the kit still holds goes out, before a pause that reads nothing from the line.
void comSendPending(Door& door);
std::size_t comSendChars(Door& door, std::string_view bytes);
int comCharWaiting(Door& door);
// The carrier looked at without waiting or reading, for loops that make no other kit call.
void comCheckCarrier(Door& door);
std::uint8_t comReadChar(Door& door);
void comFlushInput(Door& door);
