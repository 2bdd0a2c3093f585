/*
 * Checks the raw accelerometer and gyro vectors kept with a station: their JSON form, the rate
 * error and its colour, and the display and CSV texts. JSON stores the gyro's x, y and total
 * length, so reading has to rebuild z from them.
 */
#include <gtest/gtest.h>

#include "core/Stations/QualityControl.h"
#include "platform/Regional.h"

TEST(QualityControl, GyroIsRebuiltFromItsLength)
{
    struct Case {
        const char* json;
        TQualityControl::TVector gyro;
    };
    // The third number is the length, so z is the root of 13² - 3² - 4², which is 12. If x and y
    // already reach the length, or the array is unusable, the whole vector becomes zero.
    const Case cases[] = {
        {R"({"Raw Gyro":[3,4,13]})", {3, 4, 12}},
        {R"({"Raw Gyro":[3,4,5]})", {0, 0, 0}},  // x and y already reach the length
        {R"({"Raw Gyro":[3,4,4]})", {0, 0, 0}},
        {R"({"Raw Gyro":[0.5,-0.5,1]})", {0.5, -0.5, 0.7071067811865476}},
        {R"({"Raw Gyro":["3","4","13"]})", {0, 0, 0}},  // strings are not numbers here
        {R"({"Raw Gyro":[3]})", {0, 0, 0}},
        {R"({})", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const TQualityControl q(TJson::parse(c.json));
        const auto g = q.GetGyro();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(g[i], c.gyro[i], 1e-12);
    }
}

TEST(QualityControl, VectorsAreNumberArraysAndANegativeZComesBackPositive)
{
    TQualityControl q;
    q.SetAccelComponents(0.25, -0.5, 1);
    q.SetGyro({3, 4, -12});
    TJson j = TJson::object();
    q.WriteJson(j);
    // The accel vector is written as it is, but the gyro's -12 is replaced by the length 13. The
    // sign is lost, which is why the copy equals q only after z is set to +12.
    EXPECT_EQ(JsonValueText(j), R"({"Raw Accel":[0.25,-0.5,1.0],"Raw Gyro":[3.0,4.0,13.0]})");
    const TQualityControl back(j);
    EXPECT_EQ(back.GetAccel(), (TQualityControl::TVector{0.25, -0.5, 1}));
    EXPECT_EQ(back.GetGyro(), (TQualityControl::TVector{3, 4, 12}));
    EXPECT_FALSE(back == q);
    q.SetGyro({3, 4, 12});
    EXPECT_TRUE(back == q);
}

TEST(QualityControl, RateErrorColourGradesFromGreenToRed)
{
    // A total rate of 10 deg/h; expected rates chosen for the wanted errors.
    const double rate = 10.0 / TQualityControl::DegreesPerHourPerRadianPerSecond;
    TQualityControl q;
    q.SetGyro({rate, 0, 0});
    struct Case {
        double error;
        unsigned red, green;
    };
    // Red grows up to an error of 0.25 and green then fades out by 0.5, whatever the sign: -0.1
    // gives 246 * 0.4 = 98 and -0.4 gives 217 * 0.4 = 86, both cut to whole numbers.
    const Case cases[] = {{0, 0, 217}, {0.25, 246, 217}, {-0.1, 98, 217}, {0.5, 246, 0}, {3, 246, 0}, {-0.4, 246, 86}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_NEAR(q.GetRateError(10 + c.error), c.error, 1e-9);
        const TColourRef colour = q.GetRateErrorColour(10 + c.error);
        EXPECT_EQ(colour & 0xFF, c.red);
        EXPECT_EQ((colour >> 8) & 0xFF, c.green);
        EXPECT_EQ(colour >> 16, 55u);
    }
}

TEST(QualityControl, TextsAndCsvRow)
{
    qvp::TDecimalSeparatorOverride dot('.');
    TQualityControl q;
    q.SetAccelComponents(0.99871234, 0, 0);
    q.SetGyro({0, 15 / TQualityControl::DegreesPerHourPerRadianPerSecond, 0});
    EXPECT_EQ(q.GetAccelText(0, 4), "0.9987");
    EXPECT_EQ(q.GetAccelText(3, 4), "-");
    EXPECT_EQ(q.GetGyroText(1, 2), "15.00");
    EXPECT_EQ(q.GetGyroText(-1, 2), "-");
    EXPECT_EQ(q.GetTotalRateText(1), "15.0");
    // The last column is the expected rate less the measured one, 15.5 - 15 = 0.50.
    EXPECT_EQ(q.GetCsvRow(1.0, 15.5, 2), "1.00,0.00,0.00,0.00,15.00,0.00,1.00,15.00,0.00,0.50");
}
