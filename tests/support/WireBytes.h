#pragma once
// Bytes as the tool expects them on the wire.
#include <cstdint>
#include <string>
#include <vector>

// Each byte behind its ones' complement.
std::vector<std::uint8_t> Oc(const std::string& text);
