#pragma once
// The published ISCWSA clearance-scenario wells (tests/core/Stations/data):
// measured depth, inclination and azimuth in degrees, and the published
// true vertical depth, north and east.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

struct TWellRow {
    double md, inc, azi, tvd, north, east;
};

inline std::vector<TWellRow> ReadWell(const std::string& name)
{
    std::ifstream in(std::string(QV_STATIONS_TESTDATA) + "/" + name);
    EXPECT_TRUE(in.good()) << name;
    std::vector<TWellRow> rows;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::istringstream fields(line);
        std::string f;
        std::vector<double> v;
        while (std::getline(fields, f, ',')) v.push_back(std::stod(f));
        if (v.size() < 6) continue;
        rows.push_back({v[0], v[1], v[2], v[3], v[4], v[5]});
    }
    return rows;
}
