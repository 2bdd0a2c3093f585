#pragma once
// One offset between the survey tool and the tool it is run with: the
// samples measured by the offset wizard, the value the operator typed and
// the offset in force, all in radians; 9999 means not set.
#include <string>

#include "core/common/MXLock.h"

class TOffsetValue {
public:
    static constexpr double NotSet = 9999.0;

    TOffsetValue();
    TOffsetValue(const TOffsetValue&) = delete;
    TOffsetValue& operator=(const TOffsetValue&) = delete;

    void ResetDefaults();
    // index 1..4; any other index is ignored.
    void SetSample(int index, double radians);
    void SetTypedValue(double radians);
    static bool IsSet(double value);

    // Mean of the samples that are set; not set when none is.
    double GetAverage() const;
    void ApplyAverage();
    // Tool-face samples taken with the tool turned to UP, DOWN, RIGHT and
    // LEFT (samples 1 to 4; 0, 180, 90 and 270 degrees): the circular mean
    // of each set sample less its position, in (-pi, pi]; not set when none
    // is set. A plain mean would carry the positions' own mean (135 degrees)
    // and break where the readings wrap at 360.
    double GetToolFaceAverage() const;
    void ApplyToolFaceAverage();
    void ApplyTypedValue();
    // The offset in force, 0 when not set: what every consumer applies.
    double GetOffset() const;
    double GetAppliedValue() const;
    double GetTypedValue() const;
    double GetSample(int index) const;

    // "Not Set", or degrees with `decimals` decimals.
    static std::string DegreesText(double value, int decimals);
    std::string OffsetText() const;
    std::string TypedValueText() const;
    std::string Sample1Text() const;
    std::string Sample2Text() const;
    std::string Sample3Text() const;
    std::string Sample4Text() const;
    std::string AverageText() const;
    std::string ToolFaceAverageText() const;

private:
    mutable TMutex mutex_;
    double samples_[4] = {NotSet, NotSet, NotSet, NotSet};
    double typed_ = NotSet;
    double applied_ = NotSet;
};
