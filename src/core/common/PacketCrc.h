#pragma once
// CRC-16/CCITT-FALSE and the check every received packet goes through.
#include <cstdint>

// Polynomial 0x1021, initial value 0xFFFF, no reflection, no final XOR.
// Bit by bit on purpose: packets are small and the code stays obvious.
std::uint16_t Crc16Ccitt(const std::uint8_t* data, std::uint16_t length);

// True when the whole packet, its two trailing CRC bytes included, checks to
// zero. A CRC sent low byte first is accepted too: the two bytes are swapped in
// the buffer and left swapped whatever the outcome, so an accepted packet
// always holds its CRC high byte first. A length below 2 is never intact.
bool CheckPacketCrc(std::uint8_t* packet, std::uint16_t length);
