/*
 * Checks the angles of a station: how setters wrap them, how manual values replace measured ones,
 * how offsets correct them, and how they are written, read, compared and shown. Angles are held in
 * radians and turned into degrees only for texts. Plain getters return the manual value if one is
 * set, and the corrected getters apply the offset to that effective value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/Stations/StationOrientation.h"
#include "platform/Regional.h"
#include "tests/support/TestAngles.h"

namespace {
}  // namespace

TEST(StationOrientation, SettersWrapAnglesIntoTheirRanges)
{
    enum Setter { Azimuth, ManualAzimuth, GyroTf, GravTf, Inclination, ManualInclination };
    struct Case {
        Setter setter;
        double in;
        double stored;
    };
    // Azimuths and tool faces wrap into 0 up to but not including two pi, so -3 pi becomes pi.
    // Inclinations wrap with period pi, so pi itself becomes 0 and -0.1 becomes pi - 0.1; a setter
    // does not reflect them.
    const Case cases[] = {
        {Azimuth, -0.5, TwoPi - 0.5},
        {Azimuth, 7.0, 7.0 - TwoPi},
        {Azimuth, TwoPi, 0.0},
        {Azimuth, 0.0, 0.0},
        {Azimuth, -3 * Pi, Pi},
        {ManualAzimuth, -0.5, TwoPi - 0.5},
        {ManualAzimuth, 7.0, 7.0 - TwoPi},
        {GyroTf, -1.0, TwoPi - 1.0},
        {GravTf, 10.0, 10.0 - TwoPi},
        {Inclination, Pi, 0.0},
        {Inclination, -0.1, Pi - 0.1},
        {Inclination, 0.3, 0.3},
        {Inclination, 4.0, 4.0 - Pi},
        {ManualInclination, -0.1, Pi - 0.1},
        {ManualInclination, Pi, 0.0},
        {ManualInclination, 1.2, 1.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "setter " << c.setter << " in " << c.in);
        TStationOrientation o;
        double got = 0;
        switch (c.setter) {
        // The measured getter is read here because GetAzimuth would return a manual value if there
        // were one.
        case Azimuth: o.SetAzimuth(c.in); got = o.GetMeasuredAzimuth(); break;
        case ManualAzimuth: o.SetManualAzimuth(c.in); got = o.GetManualAzimuth(); break;
        case GyroTf: o.SetGyroToolFace(c.in); got = o.GetGyroToolFace(); break;
        case GravTf: o.SetGravityToolFace(c.in); got = o.GetGravityToolFace(); break;
        case Inclination: o.SetInclination(c.in); got = o.GetMeasuredInclination(); break;
        case ManualInclination: o.SetManualInclination(c.in); got = o.GetManualInclination(); break;
        }
        EXPECT_NEAR(got, c.stored, 1e-12);
    }
}

TEST(StationOrientation, OnlyExactly9999MeansNoManualValue)
{
    TStationOrientation o;
    // The order is inclination, gravity tool face, azimuth, gyro tool face.
    o.SetAngles(0.5, 0.1, 1.0, 0.2);
    EXPECT_DOUBLE_EQ(o.GetAzimuth(), 1.0);
    EXPECT_DOUBLE_EQ(o.GetInclination(), 0.5);
    EXPECT_FALSE(o.IsManualAzimuthSet());

    // The marker is compared without tolerance, so a millionth above 9999 is already a manual
    // value and is returned as it stands.
    const TJson j = TJson::parse(R"({"Azimuth":"1.0","Azim Manual":"9999.000001","Inc Manual":"9999"})");
    TStationOrientation r(j);
    EXPECT_TRUE(r.IsManualAzimuthSet());
    EXPECT_DOUBLE_EQ(r.GetAzimuth(), 9999.000001);
    EXPECT_FALSE(r.IsManualInclinationSet());
}

TEST(StationOrientation, CorrectedAnglesApplyOffsets)
{
    struct Case {
        double inclination, inclinationOffset, correctedInclination;
    };
    // The inclination offset is added and the sum is folded back into 0 to pi: 0.05 - 0.1 = -0.05
    // becomes 0.05, and 3.1 + 0.1 = 3.2 becomes two pi - 3.2. This differs from the setter, which
    // wraps.
    const Case inc[] = {
        {0.05, -0.1, 0.05},        // reflected at the vertical
        {3.1, 0.1, TwoPi - 3.2},   // reflected past straight up
        {1.0, 0.2, 1.2},
    };
    for (const auto& c : inc) {
        SCOPED_TRACE(c.inclination);
        TStationOrientation o;
        o.SetInclination(c.inclination);
        o.SetOffsets(c.inclinationOffset, 0, 0);
        EXPECT_NEAR(o.GetCorrectedInclination(), c.correctedInclination, 1e-12);
    }
    TStationOrientation o;
    o.SetAzimuth(0.1);
    o.SetGyroToolFace(0.1);
    o.SetGravityToolFace(1.0);
    // Azimuth and tool face offsets are subtracted, unlike the inclination's. 0.1 - 0.3 = -0.2
    // wraps to two pi - 0.2, and the one tool face offset serves both the gyro and the gravity
    // tool face.
    o.SetOffsets(0, 0.3, 0.3);
    EXPECT_NEAR(o.GetCorrectedAzimuth(), TwoPi - 0.2, 1e-12);
    EXPECT_NEAR(o.GetCorrectedGyroToolFace(), TwoPi - 0.2, 1e-12);
    EXPECT_NEAR(o.GetCorrectedGravityToolFace(), 0.7, 1e-12);
    // The manual azimuth is what gets corrected.
    o.SetManualAzimuth(2.0);
    EXPECT_NEAR(o.GetCorrectedAzimuth(), 1.7, 1e-12);
}

TEST(StationOrientation, OffsetCountsAboveTenMicroradians)
{
    struct Case {
        double offset;
        bool counts;
    };
    // The limit is 0.00001 rad on the absolute value, so the sign makes no difference.
    const Case cases[] = {{0.000009, false}, {-0.000009, false}, {0.00002, true}, {-0.00002, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        TStationOrientation o;
        o.SetOffsets(c.offset, c.offset, c.offset);
        EXPECT_EQ(o.HasInclinationOffset(), c.counts);
        EXPECT_EQ(o.HasAzimuthOffset(), c.counts);
        EXPECT_EQ(o.HasToolFaceOffset(), c.counts);
    }
}

TEST(StationOrientation, ManualValuesReadFromJson)
{
    struct Case {
        const char* json;
        bool set;
        double value;
    };
    // "true" turns the measured azimuth into the manual one. "false", an empty text, a missing key
    // and 9999 all leave it unset, and GetAzimuth then gives the measured 0.75.
    const Case cases[] = {
        {R"({"Azimuth":"0.75","Azim Manual":"true"})", true, 0.75},
        {R"({"Azimuth":"0.75","Azim Manual":"false"})", false, 0.75},
        {R"({"Azimuth":"0.75","Azim Manual":""})", false, 0.75},
        {R"({"Azimuth":"0.75"})", false, 0.75},
        {R"({"Azimuth":"0.75","Azim Manual":"1.5"})", true, 1.5},
        {R"({"Azimuth":"0.75","Azim Manual":"7"})", true, 7.0},  // stored as read, not wrapped
        {R"({"Azimuth":"0.75","Azim Manual":"9999"})", false, 0.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const TStationOrientation o(TJson::parse(c.json));
        EXPECT_EQ(o.IsManualAzimuthSet(), c.set);
        EXPECT_DOUBLE_EQ(o.GetAzimuth(), c.value);
    }
    const TStationOrientation inc(TJson::parse(R"({"Inclination":"0.25","Inc Manual":"true"})"));
    EXPECT_DOUBLE_EQ(inc.GetManualInclination(), 0.25);
}

TEST(StationOrientation, JsonHoldsNineStringsInOrderAndReadsBackEqual)
{
    TStationOrientation o;
    o.SetAngles(0.5, 1.25, 2.5, 3.75);
    o.SetOffsets(0.01, -0.02, 0.03);
    o.SetManualAzimuth(1.0);
    TJson j = TJson::object();
    o.WriteJson(j);
    // Numbers are written as strings in a fixed order, and the unset manual inclination appears as
    // its marker 9999.
    EXPECT_EQ(JsonValueText(j), R"({"Azimuth":"2.5","Azimuth Offset":"-0.02","Gyro TF":"3.75","Inclination":"0.5",)"
                                R"("Inclination Offset":"0.01","Grav TF":"1.25","Tool Face Offset":"0.03",)"
                                R"("Azim Manual":"1","Inc Manual":"9999"})");
    const TStationOrientation back(j);
    EXPECT_TRUE(back == o);
    // Checked on its own because the manual azimuth 1 hides the measured 2.5 from GetAzimuth.
    EXPECT_DOUBLE_EQ(back.GetMeasuredAzimuth(), 2.5);
    EXPECT_FALSE(back.IsManualInclinationSet());
}

TEST(StationOrientation, EqualityComparesEffectiveAnglesWithinTolerance)
{
    TStationOrientation a, b;
    a.SetAzimuth(1.0);
    // 0.000009 apart is within the tolerance of the comparison.
    b.SetAzimuth(1.000009);
    EXPECT_TRUE(a == b);
    b.SetManualAzimuth(1.0);
    b.SetAzimuth(2.0);  // measured differs but the effective one matches
    EXPECT_TRUE(a == b);
    // Offsets take part in the comparison too; a tool face offset of 0.00002 is enough to make the
    // two differ.
    b.SetOffsets(0, 0, 0.00002);
    EXPECT_FALSE(a == b);
}

TEST(StationOrientation, TextsInDegreesWithTheNotApplicableFlag)
{
    qvp::TDecimalSeparatorOverride dot('.');
    TStationOrientation o;
    o.SetAzimuth(Pi / 2);
    o.SetInclination(Pi / 4);
    // A tenth of a degree in radians, so the corrected azimuth shows 90 - 0.1 = 89.9.
    o.SetOffsets(0, 0.1 * Pi / 180, 0);
    EXPECT_EQ(o.GetAzimuthText(2, false), "90.00");
    EXPECT_EQ(o.GetAzimuthText(2, true), "N/A");
    EXPECT_EQ(o.GetCorrectedAzimuthText(1, false), "89.9");
    EXPECT_EQ(o.GetInclinationText(1, false, false, false), "45.0");
    // The first flag only turns the sign of the shown angle; the stored inclination stays
    // positive.
    EXPECT_EQ(o.GetInclinationText(1, true, false, false), "-45.0");
    EXPECT_EQ(o.GetInclinationText(1, true, true, true), "N/A");
    o.SetManualAzimuth(Pi);
    EXPECT_EQ(o.GetAzimuthText(1, true), "180.0");  // a manual azimuth shows whatever the flag
    // The corrected text still obeys the flag, even though the manual azimuth overrides it in the
    // plain text.
    EXPECT_EQ(o.GetCorrectedAzimuthText(1, true), "N/A");
}

TEST(StationOrientation, CopyHasTheSameValues)
{
    TStationOrientation o;
    o.SetAngles(0.5, 1.25, 2.5, 3.75);
    o.SetManualInclination(0.7);
    TStationOrientation c(o);
    EXPECT_TRUE(c == o);
    TStationOrientation d;
    d = o;
    // Reads the manual 0.7 instead of the measured 0.5, which shows that assignment carries the
    // manual value along.
    EXPECT_DOUBLE_EQ(d.GetInclination(), 0.7);
}
