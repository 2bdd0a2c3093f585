/*
 * Makes test input for a survey tool whose right answer is known beforehand. MakeSyntheticStation
 * starts from a pose, works out the gravity and earth rate the tool would feel, and runs the
 * calibration backwards to the raw counts that would give them; the station it returns holds both
 * the counts and the expected results. SyntheticGyroPacket lays those counts out as the tool's
 * packet, and RecordBytes lays the calibration out as its record, so both must come from the same
 * TSynthCalibration to agree. The functions keep no state between calls except TSynthRandom, whose
 * draws depend on the order of calls.
 */
#include "tests/sim/SyntheticStation.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace qvsim {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Deg = Pi / 180.0;

TSynthVector Cross(const TSynthVector& a, const TSynthVector& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Dot(const TSynthVector& a, const TSynthVector& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Brings a negative angle up by one turn, as fmod keeps the sign of its argument: -90 degrees
// comes out as 270, both in radians.
double Wrap(double angle)
{
    double a = std::fmod(angle, 2.0 * Pi);
    if (a < 0.0)
        a += 2.0 * Pi;
    return a;
}

double Determinant(const TSynthMatrix& m)
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// m x = b by Cramer's rule.
TSynthVector Solve3(const TSynthMatrix& m, const TSynthVector& b)
{
    const double d = Determinant(m);
    // Only an exact zero is refused. The Newton steps of InvertAccelerometer solve through here
    // too, so a singular Jacobian throws the same error.
    if (d == 0.0)
        throw std::invalid_argument("synthetic calibration: singular accelerometer matrix");
    TSynthVector x{};
    for (int c = 0; c < 3; ++c) {
        TSynthMatrix mc = m;
        for (int r = 0; r < 3; ++r)
            mc[r][c] = b[r];
        x[c] = Determinant(mc) / d;
    }
    return x;
}

// The sensor-side accelerometer a with M a + S a^2 + C a^3 = target, by
// Newton's method from the linear solution.
TSynthVector InvertAccelerometer(const TSynthCalibration& cal, const TSynthVector& target)
{
    TSynthVector a = Solve3(cal.matrix, target);
    if (cal.linearOnly)
        return a;
    for (int iteration = 0; iteration < 100; ++iteration) {
        TSynthVector residual{};
        TSynthMatrix jacobian{};
        for (int i = 0; i < 3; ++i) {
            // Starting from -target and adding the model's terms leaves model(a) - target, which
            // is why the step is subtracted below.
            residual[i] = -target[i];
            for (int j = 0; j < 3; ++j) {
                residual[i] += cal.matrix[i][j] * a[j] + cal.square[i][j] * a[j] * a[j] +
                               cal.cube[i][j] * a[j] * a[j] * a[j];
                // Derivative of row i by a[j]: each term depends on a single component, so S a^2
                // gives 2 S a and C a^3 gives 3 C a^2, with no cross terms.
                jacobian[i][j] = cal.matrix[i][j] + 2.0 * cal.square[i][j] * a[j] + 3.0 * cal.cube[i][j] * a[j] * a[j];
            }
        }
        const TSynthVector step = Solve3(jacobian, residual);
        for (int i = 0; i < 3; ++i)
            a[i] -= step[i];
        if (std::fabs(step[0]) + std::fabs(step[1]) + std::fabs(step[2]) < 1e-16)
            break;
    }
    return a;
}

std::int32_t ToInt32(double value, const char* what)
{
    const double r = std::nearbyint(value);
    // Written as a negated range test so that NaN, which fails both comparisons, throws as well.
    if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max()))
        throw std::out_of_range(std::string("synthetic station: ") + what + " does not fit 32 bits");
    return static_cast<std::int32_t>(r);
}

// Writes fields at fixed offsets into the caller's vector, which must outlive the writer. The
// vector never grows: a field beyond its end throws from at().
class TByteWriter {
public:
    TByteWriter(std::vector<std::uint8_t>& bytes) : Bytes(bytes) {}
    void U8(std::size_t at, std::uint8_t v) { Bytes.at(at) = v; }
    void U16(std::size_t at, std::uint16_t v) { Put(at, v, 2); }
    void U32(std::size_t at, std::uint32_t v) { Put(at, v, 4); }
    void F64(std::size_t at, double v)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        Put(at, bits, 8);
    }
    void F32(std::size_t at, float v)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        Put(at, bits, 4);
    }

private:
    // Lowest byte first, whatever the host's byte order: 146 written as two bytes gives 0x92, then
    // 0x00.
    void Put(std::size_t at, std::uint64_t v, int width)
    {
        for (int i = 0; i < width; ++i)
            Bytes.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(v >> (8 * i));
    }
    std::vector<std::uint8_t>& Bytes;
};

// CRC-16/CCITT-FALSE, bit by bit.
std::uint16_t Crc16(const std::uint8_t* data, std::size_t length)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < length; ++i) {
        // The data byte enters at the top of the register, and bits leave from the top, so nothing
        // is reflected.
        crc = static_cast<std::uint16_t>(crc ^ (data[i] << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

}  // namespace

std::vector<std::uint8_t> TSynthCalibration::RecordBytes() const
{
    // Bytes that no field below covers stay 0xFF.
    std::vector<std::uint8_t> bytes(3280, 0xFF);
    TByteWriter w(bytes);
    w.U8(0, '^');
    // Nine bytes, at most eight of them characters, so the last is always zero: "QV7731" is
    // followed by three zeros.
    for (std::size_t i = 0; i < 9; ++i)
        w.U8(1 + i, i < serial.size() && i < 8 ? static_cast<std::uint8_t>(serial[i]) : 0);
    w.F32(10, 2.0f);
    w.U8(14, 0);  // gyro part present
    w.U32(492, timestamp);
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
            // Matrices are stored row by row, 24 bytes a row: matrix[1][2] lands at 496 + 24 + 16
            // = 536, and the last element ends at 568, where the offsets begin.
            w.F64(496 + 24 * i + 8 * j, matrix[i][j]);
            w.F64(1828 + 24 * i + 8 * j, square[i][j]);
            w.F64(2044 + 24 * i + 8 * j, cube[i][j]);
        }
        w.F64(568 + 8 * i, offsets[i]);
        for (std::size_t n = 0; n < 4; ++n)
            w.F64(912 + 32 * i + 8 * n, polynomials[i][n]);
    }
    for (std::size_t k = 0; k < 21; ++k)
        w.F64(1008 + 8 * k, 0.0);  // magnetometer: not used
    w.F64(1420, temperatureScale);
    w.F64(1596, temperatureOffset);
    std::uint16_t flags = 0x20;  // four gyro sensors
    if (linearOnly)
        flags |= 0x01;
    if (inverted)
        flags |= 0x02;
    w.U16(1826, flags);
    // Four sensors: x, y, then a z-pointing and a spare one.
    const TSynthVector others[2] = {{0, 0, 1}, {0.7071067811865476, 0.7071067811865476, 0}};
    for (std::size_t k = 0; k < 4; ++k) {
        // Only the first two sensors carry the calibration's values, the same two
        // MakeSyntheticStation computes sums for; the others get a fixed scale and direction to
        // fill the record.
        w.F64(2640 + 8 * k, k < 2 ? gyroScale[k] : 1.0e7);
        w.F64(2920 + 8 * k, 0.0);
        const TSynthVector& c = k < 2 ? gyroCosines[k] : others[k - 2];
        for (std::size_t j = 0; j < 3; ++j)
            w.F64(3032 + 24 * k + 8 * j, c[j]);
    }
    w.U32(2696, 0);  // no gyro temperature block
    return bytes;
}

// SplitMix64: the state advances by a constant and a mixed copy is returned, so equal starting
// states give equal sequences.
double TSynthRandom::Uniform()
{
    State += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = State;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The added half keeps the result above zero, which Normal needs for its logarithm.
    return (static_cast<double>(z >> 11) + 0.5) / 9007199254740992.0;  // 2^53
}

// Box-Muller turns two uniform draws into two normal values; the second is kept in Spare and
// answers the next call without drawing.
double TSynthRandom::Normal()
{
    if (HaveSpare) {
        HaveSpare = false;
        return Spare;
    }
    const double r = std::sqrt(-2.0 * std::log(Uniform()));
    const double phi = 2.0 * Pi * Uniform();
    Spare = r * std::sin(phi);
    HaveSpare = true;
    return r * std::cos(phi);
}

// Takes the pose in degrees and gives the station's angles in radians. Without noise the gyro
// rates are exact up to rounding; with it, each call takes two normal values from the generator.
// Throws if a reading does not fit its field or an accelerometer solve is singular.
TSynthStation MakeSyntheticStation(const TSynthCalibration& cal, const TSynthPose& pose, TSynthRandom* noise)
{
    const double inc = pose.inclinationDeg * Deg;
    const double azi = pose.azimuthDeg * Deg;
    const double tf = pose.toolFaceDeg * Deg;
    const double lat = pose.latitudeDeg * Deg;

    // The tool's axes in north-east-down.
    const TSynthVector axis{std::sin(inc) * std::cos(azi), std::sin(inc) * std::sin(azi), std::cos(inc)};
    const TSynthVector highSide{std::cos(inc) * std::cos(azi), std::cos(inc) * std::sin(azi), -std::sin(inc)};
    // For a horizontal tool pointing north, the high side is up and this comes out as east, the
    // right hand when looking along the tool.
    const TSynthVector rightSide = Cross(axis, highSide);
    TSynthVector x{};
    for (int i = 0; i < 3; ++i)
        x[i] = std::cos(tf) * highSide[i] + std::sin(tf) * rightSide[i];
    // Completes a right-handed frame, x cross y = axis; toTool relies on the three being
    // perpendicular unit vectors.
    const TSynthVector y = Cross(axis, x);

    const TSynthVector north{1, 0, 0};
    const TSynthVector east{0, 1, 0};
    const TSynthVector down{0, 0, 1};
    auto toTool = [&](const TSynthVector& v) { return TSynthVector{Dot(v, x), Dot(v, y), Dot(v, axis)}; };

    TSynthStation st;
    // One unit straight down, so a vertical tool reads (0, 0, 1). The loop below reuses it as the
    // down direction in tool axes, hence the minus before sin(lat).
    st.gravity = toTool(down);
    const TSynthVector northTool = toTool(north);
    const TSynthVector eastTool = toTool(east);
    TSynthVector earthRate{};  // the earth's rotation: up component sin(lat)
    for (int i = 0; i < 3; ++i) {
        earthRate[i] = SynthEarthRate * (std::cos(lat) * northTool[i] - std::sin(lat) * st.gravity[i]);
        st.horizontalEarthRate[i] = SynthEarthRate * std::cos(lat) * northTool[i];
    }
    st.inclination = inc;
    st.azimuth = Wrap(azi);
    st.azimuthDefined = inc > 0.0;
    st.gravityToolFace = Wrap(tf);
    // The angle of the tool's x axis from north towards east, left as atan2 gives it and not
    // wrapped. For a vertical tool it equals azimuth plus tool face, up to whole turns.
    st.gyroToolFace = std::atan2(eastTool[0], northTool[0]);

    // Temperature: the word the sensor gives, and the temperature it means.
    const double tempVolts = (pose.temperatureC - cal.temperatureOffset) / cal.temperatureScale;
    const long word = std::lround(tempVolts / SynthTemperatureVoltsPerCount);
    if (word < 0 || word > 0xFFFF)
        throw std::out_of_range("synthetic station: temperature word does not fit 16 bits");
    // Keeps the 16 bits, not the number: a word of 40000 is held as -25536, and the packet writer
    // casts it back.
    st.temperatureWord = static_cast<std::int16_t>(static_cast<std::uint16_t>(word));
    // Computed again from the rounded word, so the expected temperature and the accelerometer
    // polynomials use what the packet can carry, not the pose's exact value.
    const double t = static_cast<double>(word) * SynthTemperatureVoltsPerCount;
    st.temperature = t * cal.temperatureScale + cal.temperatureOffset;

    // Accelerometers: the corrected reading must be the gravity vector; run
    // the correction backwards to the sensor volts, then to counts.
    TSynthVector target = st.gravity;
    // Going backwards, the sign change of y and z is undone before the matrix is inverted.
    if (cal.inverted) {
        target[1] = -target[1];
        target[2] = -target[2];
    }
    const TSynthVector sensor = InvertAccelerometer(cal, target);
    for (int i = 0; i < 3; ++i) {
        const auto& c = cal.polynomials[i];
        // Puts back the bias: a cubic in the temperature volts t, highest power first, plus the
        // fixed offset.
        const double volts = sensor[i] + (((c[0] * t + c[1]) * t + c[2]) * t + c[3]) + cal.offsets[i];
        const double counts = std::nearbyint(volts * SynthAccelCountsPerVolt);
        if (!(counts >= 0.0 && counts <= 4294967295.0))
            throw std::out_of_range("synthetic station: accelerometer count does not fit 32 bits");
        // Counts use the full unsigned range, so those above 2147483647 are held as negative
        // numbers with the same 32 bits.
        st.accelCounts[i] = static_cast<std::int32_t>(static_cast<std::uint32_t>(counts));
    }

    // Gyros: the indexer turns the sensor frame about the tool axis; each
    // flip pair reports twice the rate, summed over the flips and samples.
    st.indexer = pose.indexer;
    st.resultFlips = pose.flips;
    st.binCounts = {pose.samples, pose.samples, pose.samples};
    // 14400 indexer counts make a full turn: at 3600 the sensor's x points along the tool's y, and
    // its y along the tool's -x.
    const double theta = pose.indexer * Pi / 7200.0;
    const TSynthVector sensorX{std::cos(theta), std::sin(theta), 0};
    const TSynthVector sensorY{-std::sin(theta), std::cos(theta), 0};
    const TSynthVector sensorZ{0, 0, 1};
    double rates[2]{};
    for (int k = 0; k < 2; ++k) {
        const TSynthVector& c = cal.gyroCosines[k];
        TSynthVector a{};
        for (int i = 0; i < 3; ++i)
            a[i] = c[0] * sensorX[i] + c[1] * sensorY[i] + c[2] * sensorZ[i];
        // Noise is drawn once per gyro, outside the bin loop, so all three bins of a gyro get the
        // same sum.
        rates[k] = Dot(earthRate, a) + (noise ? pose.gyroNoise * noise->Normal() : 0.0);
    }
    // With 2 flips and 100 samples this is 400 times the rate. The leading 2.0 makes the whole
    // product floating point.
    const double perBin = 2.0 * pose.flips * pose.samples;
    for (std::size_t bin = 0; bin < 3; ++bin) {
        st.sumsA[bin] = ToInt32(perBin * cal.gyroScale[0] * rates[0], "gyro sum");
        st.sumsB[bin] = ToInt32(perBin * cal.gyroScale[1] * rates[1], "gyro sum");
    }
    return st;
}

std::vector<std::uint8_t> SyntheticGyroPacket(const TSynthStation& station, std::uint16_t stationNumber,
                                              std::uint32_t timestamp)
{
    // Bytes not written below stay zero, and the checksum covers them too.
    std::vector<std::uint8_t> bytes(146, 0);
    TByteWriter w(bytes);
    w.U8(0, 'N');
    w.U8(1, 4);
    w.U16(2, 146);
    w.U16(4, stationNumber);
    w.U32(6, timestamp);
    w.U32(16, static_cast<std::uint32_t>(station.indexer));
    w.U16(20, station.resultFlips);
    w.U16(22, station.resultFlips);
    for (std::size_t i = 0; i < 3; ++i) {
        w.U16(24 + 2 * i, station.binCounts[i]);
        w.U32(30 + 4 * i, static_cast<std::uint32_t>(station.sumsA[i]));
        w.U32(42 + 4 * i, static_cast<std::uint32_t>(station.sumsB[i]));
        w.U32(104 + 4 * i, static_cast<std::uint32_t>(station.accelCounts[i]));
    }
    w.U16(116, static_cast<std::uint16_t>(station.temperatureWord));
    // Must follow every other field: it covers bytes 0 to 143, all but the checksum itself.
    const std::uint16_t crc = Crc16(bytes.data(), 144);
    // High byte first, unlike the other fields; with this order, the same CRC run over all 146
    // bytes gives zero.
    w.U8(144, static_cast<std::uint8_t>(crc >> 8));
    w.U8(145, static_cast<std::uint8_t>(crc));
    return bytes;
}

// A near-identity matrix with small cross terms, so a mix-up of axes or rows changes the results.
// Fields not set here keep the defaults of TSynthCalibration.
TSynthCalibration ExampleToolCalibration()
{
    TSynthCalibration cal;
    cal.serial = "QV7731";
    cal.timestamp = 1705000000;
    cal.matrix = {{{1.0213, 0.0041, -0.0027}, {-0.0033, 0.9871, 0.0052}, {0.0019, -0.0046, 1.0112}}};
    cal.offsets = {1.5031, 1.4962, 1.5108};
    cal.temperatureScale = 98.7;
    cal.gyroScale = {1.213e7, 0.987e7};
    return cal;
}

}  // namespace qvsim
