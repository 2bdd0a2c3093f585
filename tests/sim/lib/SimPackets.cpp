/*
 * Builds binary packets from plain structs, and can then damage them or write them as hex text.
 * Each builder fills a TLayout at fixed byte offsets, low byte first, and ends with Finish, which
 * appends the CRC. The compressed form wraps a finished packet, its CRC included, as the payload
 * of another packet. For fault tests the path is builder, ApplyPacketFault, then HexFraming, since
 * the first works on bytes and the second on their text.
 */
#include "tests/sim/lib/SimPackets.h"

#include <stdexcept>

namespace qvsim {
namespace {

// A packet under construction: the header is written at once, the CRC last.
class TLayout {
public:
    // The size counts the CRC but the buffer does not: for the 18-byte status packet the buffer
    // has 16 bytes and the size field holds 18. Bytes no setter touches stay zero, and the setters
    // use at(), so a field that would run into the CRC's place throws.
    TLayout(char type, int version, std::size_t size) : bytes_(size - 2, 0)
    {
        bytes_[0] = static_cast<std::uint8_t>(type);
        bytes_[1] = static_cast<std::uint8_t>(version);
        U16(2, static_cast<std::uint16_t>(size));
    }
    void U8(std::size_t at, std::uint8_t v) { bytes_.at(at) = v; }
    void U16(std::size_t at, std::uint16_t v)
    {
        bytes_.at(at) = static_cast<std::uint8_t>(v & 0xFF);
        bytes_.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
    }
    void U32(std::size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i) bytes_.at(at + i) = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
    }
    void I16(std::size_t at, std::int16_t v) { U16(at, static_cast<std::uint16_t>(v)); }
    void I32(std::size_t at, std::int32_t v) { U32(at, static_cast<std::uint32_t>(v)); }
    // The element type sets the width on the wire, so changing an array's type in a struct moves
    // the end of its field. Signed values keep their bit pattern.
    template <typename T, std::size_t N>
    void Words(std::size_t at, const std::array<T, N>& values)
    {
        for (std::size_t i = 0; i < N; ++i) {
            if constexpr (sizeof(T) == 1) U8(at + i, static_cast<std::uint8_t>(values[i]));
            else if constexpr (sizeof(T) == 2) U16(at + 2 * i, static_cast<std::uint16_t>(values[i]));
            else U32(at + 4 * i, static_cast<std::uint32_t>(values[i]));
        }
    }
    // Moves the buffer out, so it must be the last call on a layout.
    TBytes Finish(ECrcOrder order)
    {
        AppendCrc(bytes_, order);
        return std::move(bytes_);
    }

private:
    TBytes bytes_;
};

void RequireVersion(bool ok, const char* kind)
{
    if (!ok) throw std::invalid_argument(std::string("no such layout version of the ") + kind + " packet");
}

}  // namespace

// Whole packet size with the CRC; 0 marks an unknown version, which GyroPacket turns into an
// exception.
std::size_t GyroPacketSize(int version)
{
    switch (version) {
    case 1: return 116;
    case 2: return 142;
    case 3: return 144;
    case 4: return 146;
    default: return 0;
    }
}

TBytes StatusPacket(const TSimStatus& s, ECrcOrder order)
{
    TLayout p('s', 1, 18);
    p.U16(4, s.station);
    p.U32(6, s.word6);
    p.U16(10, s.word10);
    p.U8(12, static_cast<std::uint8_t>(s.modeChar));
    p.U8(13, s.byte13);
    p.U16(14, s.modeFlags);
    return p.Finish(order);
}

TBytes DigestPacket(const TSimDigest& d, int version, ECrcOrder order)
{
    RequireVersion(version == 1 || version == 2, "digest header");
    TLayout p('L', version, version == 2 ? 66 : 60);
    p.U16(4, d.word4);
    p.U32(6, d.toolTime);
    p.U16(10, d.word10);
    // A serial longer than 8 characters is cut, and a shorter one is padded with zero bytes.
    for (std::size_t i = 0; i < 8 && i < d.serial.size(); ++i) p.U8(12 + i, static_cast<std::uint8_t>(d.serial[i]));
    p.U16(20, d.versionX1000);
    p.U16(22, d.revision);
    p.U16(24, d.word24);
    p.U16(26, d.word26);
    p.U32(28, d.systemFlags);
    p.U32(32, d.calibrationChecksum);
    p.U16(36, d.word36);
    p.U16(38, d.word38);
    p.U16(40, d.word40);
    p.U16(42, d.word42);
    p.U32(44, d.memoryUsed);
    p.U32(48, d.memorySize);
    p.U32(52, d.word52);
    if (version == 2) {
        p.U16(56, d.word56);
        p.U16(58, d.word58);
        p.U16(60, d.word60);
        p.U16(62, d.word62);
    } else {
        // The shorter header has a single word here, taken from word60; word56, word58 and word62
        // are not sent.
        p.U16(56, d.word60);
    }
    return p.Finish(order);
}

TBytes SystemInfoPacket(const TSimSystemInfo& s, int version, ECrcOrder order)
{
    RequireVersion(version == 1 || version == 2, "system information");
    TLayout p('i', version, version == 2 ? 64 : 62);
    p.U16(4, s.word4);
    p.U32(6, s.word6);
    p.U16(10, s.word10);
    p.Words(12, s.block12);
    p.U32(20, s.word20);
    p.Words(24, s.words24);
    p.U16(34, s.word34);
    p.U16(36, s.word36);
    p.U16(38, s.word38);
    p.U16(40, s.word40);
    p.U16(42, s.toolCurrent);
    p.U16(44, s.systemVoltage);
    // Version 1 lacks the word at 46; everything after it sits two bytes lower.
    const std::size_t shift = version == 2 ? 0 : 2;
    if (version == 2) p.U16(46, s.word46);
    p.U16(48 - shift, s.temperature);
    p.U16(50 - shift, s.word50);
    p.U16(52 - shift, s.batteryVoltage);
    p.U16(54 - shift, s.externalVoltage);
    p.U16(56 - shift, s.word56);
    p.U16(58 - shift, s.word58);
    p.U16(60 - shift, s.word60);
    return p.Finish(order);
}

TBytes SurveySettingsPacket(const TSimSurveySettings& s, ECrcOrder order)
{
    TLayout p(s.type, 4, 100);
    p.U16(4, s.word4);
    p.U32(6, s.word6);
    p.U16(10, s.word10);
    p.Words(12, s.block12);
    p.U16(44, s.word44);
    p.U16(46, s.word46);
    p.U16(48, s.word48);
    p.I16(50, s.flipCount);
    p.U16(52, s.word52);
    p.Words(54, s.values54);
    p.U16(86, s.filterCode);
    p.U16(88, s.word88);
    p.U16(90, s.optimalBinCount);
    p.Words(92, s.binCounts);
    return p.Finish(order);
}

TBytes AccelPacket(const TSimAccel& a, ECrcOrder order)
{
    TLayout p(a.type, 1, 42);
    p.U16(4, a.word4);
    p.U32(6, a.word6);
    p.U16(10, a.word10);
    p.U16(12, a.word12);
    p.Words(14, a.first);
    p.Words(26, a.second);
    p.I16(38, a.temperature);
    return p.Finish(order);
}

TBytes GyroPacket(const TSimGyro& g, int version, ECrcOrder order)
{
    const std::size_t size = GyroPacketSize(version);
    RequireVersion(size != 0, "gyro data");
    TLayout p(g.type, version, size);
    p.U16(4, g.station);
    p.U32(6, g.timestamp);
    p.U16(10, g.word10);
    p.U8(12, g.fatal);
    p.U8(13, g.transient);
    // Offset of each field from the flip count on: versions 3 and 4 share a layout,
    // version 2 lacks the result flip count, version 1 also the bytes 14..17 and
    // the blocks at 82 and 90 of the record.
    std::size_t at = 0;
    if (version == 1) {
        p.I32(14, g.indexer);
        p.U16(18, g.flipCount);
        at = 20;
    } else {
        p.U8(14, g.byte14);
        p.U8(15, g.motionAbort);
        if (version == 2) {
            // In version 2 these four bytes carry word20, and the indexer is not sent at all.
            p.I32(16, g.word20);
            p.U16(20, g.flipCount);
            at = 22;
        } else {
            p.I32(16, g.indexer);
            p.U16(20, g.flipCount);
            p.U16(22, g.resultFlipCount);
            at = 24;
        }
    }
    // From here offsets are relative to the end of the flip counts. The numbers in the names are
    // not packet offsets: in versions 3 and 4 values58 sits at 24 + 30 = 54, four lower than its
    // name says.
    p.Words(at, g.binCounts);
    p.Words(at + 6, g.gyroSums1);
    p.Words(at + 18, g.gyroSums2);
    p.Words(at + 30, g.values58);
    p.Words(at + 38, g.values66);
    // The five blocks above take 54 bytes together, so the next field starts at 74, 76 or 78
    // depending on the version.
    at += 54;
    if (version != 1) {
        p.Words(at, g.values82);
        p.Words(at + 8, g.values90);
        at += 24;
    }
    p.I16(at, g.encoderSpread);
    p.Words(at + 2, g.accelSums);
    p.I16(at + 14, g.temperature);
    p.Words(at + 16, g.values122);
    // In version 4 this is 78 + 24 + 40 = 142, the last two bytes before the CRC of the 146-byte
    // packet.
    if (version == 4) p.U16(at + 40, g.word146);
    return p.Finish(order);
}

TBytes RawPacket(char type, std::uint8_t version, const TBytes& body, ECrcOrder order)
{
    // Four header bytes and two CRC bytes surround the body. The size field has 16 bits, so it is
    // true only for bodies up to 65529 bytes.
    TLayout p(type, version, body.size() + 6);
    for (std::size_t i = 0; i < body.size(); ++i) p.U8(4 + i, body[i]);
    return p.Finish(order);
}

TBytes CompressedWrapper(const TBytes& stream, ECrcOrder order)
{
    // The 8 extra bytes are the header, the zero word at 4 and the CRC; the stream starts at 6.
    TLayout p('c', 1, stream.size() + 8);
    p.U16(4, 0);
    for (std::size_t i = 0; i < stream.size(); ++i) p.U8(6 + i, stream[i]);
    return p.Finish(order);
}

TBytes CompressPacket(const TBytes& packet, const TLzwOptions& lzw, ECrcOrder order)
{
    return CompressedWrapper(LzwEncode(packet, lzw), order);
}

std::string HexText(const TBytes& bytes, bool lowerCase)
{
    const char* digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 0x0F]);
    }
    return text;
}

// The faults apply in a fixed order: compression first, so the later ones hit the wrapper, then
// the size field, the CRC bytes and the cut at the end. A hostile stream takes precedence over
// plain compression. Results under 6 bytes are returned as they are, without the remaining faults.
TBytes ApplyPacketFault(const TBytes& packet, const TSimPacketFault& fault)
{
    TBytes out = packet;
    if (fault.hostileLzw) out = CompressedWrapper(LzwHostile(*fault.hostileLzw, packet));
    else if (fault.compress) out = CompressPacket(packet, fault.lzw);
    if (out.size() < 6) return out;
    if (fault.sizeField) {
        // The old CRC is dropped and computed again over the changed header, so that the wrong
        // size is the sole fault and is not masked by a CRC error.
        out.resize(out.size() - 2);
        out[2] = static_cast<std::uint8_t>(*fault.sizeField & 0xFF);
        out[3] = static_cast<std::uint8_t>(*fault.sizeField >> 8);
        AppendCrc(out);
    }
    if (fault.crcLowFirst) std::swap(out[out.size() - 2], out[out.size() - 1]);
    if (fault.badCrc) {
        // Damage both bytes so that neither byte order checks out.
        out[out.size() - 2] ^= 0x5A;
        out[out.size() - 1] ^= 0xA5;
    }
    // Cutting as much as the packet holds, or more, leaves it empty.
    if (fault.truncate > 0) out.resize(fault.truncate >= out.size() ? 0 : out.size() - fault.truncate);
    return out;
}

std::string HexFraming(const TBytes& faultedPacket, const TSimPacketFault& fault, bool lowerCase)
{
    std::string text = HexText(faultedPacket, lowerCase);
    // Index 2 is the first digit of the version byte and index 8 the first digit after the
    // four-byte header. Both are set before junk is prepended, so they keep their place in the
    // packet.
    if (fault.nonHexInHeader && text.size() >= 4) text[2] = 'G';
    if (fault.nonHexInBody && text.size() >= 10) text[8] = 'Z';
    if (fault.junkPairsBeforeStart > 0 && !text.empty()) {
        std::string junk;
        const char first = text[0];
        // The junk shares the first digit of the real start but not the second, so a reader has to
        // compare the whole pair. A packet starting "73" gets "70" pairs in front, and one
        // starting "70" would get "71". Whole pairs also keep the digits aligned.
        const char second = text[1] == '0' ? '1' : '0';
        for (int i = 0; i < fault.junkPairsBeforeStart; ++i) {
            junk.push_back(first);
            junk.push_back(second);
        }
        text = junk + text;
    }
    return text;
}

}  // namespace qvsim
