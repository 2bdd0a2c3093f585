#pragma once
// One heading field of a survey listing to import: which of the three
// columns it names and the unit it gives, as surveys are headed by this
// program (its CSV export "Depth (m)", "Azimuth", "Inclination" and its LAS
// curves MD, INCLIN, AZIM) and by others ("md_m", "Measured Depth [ft]",
// "Incl", "AZI (deg)", "DEPT.FT", "Hole Depth (ft)", "MD ft RKB").
#include <string>
#include <string_view>
#include <vector>

class TImportHeading {
public:
    enum class EColumn { None, Depth, Inclination, Azimuth };
    enum class EUnit { None, Metres, Feet, Degrees, Other };
    // The sign of a dip column's angles, as its heading states it.
    enum class EDipSign { None, PositiveDown, PositiveUp };

    // Any case, blanks around; a field that is no UTF-8 is read as
    // Windows-1252 (its 0xB0 the degree sign). Every word gets its place:
    // the name, a qualifier (a datum, a north, a kind of depth), the unit,
    // a dip's sign; a word with none is in doubt (Doubts), or makes the unit
    // Other where it stands beside one. The name is one of md, dept,
    // depth, measured depth; inc, incl, inclin, inclination, hole angle; az, azi, azim,
    // azimuth, true azimuth. A unit is read whatever the name, in these forms:
    // - in brackets after the name ("MD (ft)", "Hole Depth [ft]", "MD
    //   {ft}"), in any of them ("Depth (RKB) [ft]"): what a bracket holds is
    //   the unit, or one unit word among qualifiers ("(ft RKB)"); qualifiers
    //   alone are no unit ("Azimuth (True)", "MD (RKB)", "INC (D)", "Depth
    //   (M.D.)"); words after the brackets are read as those in them
    //   ("Depth (ft) TVD" is a vertical depth, "Depth (ft) x10" in no unit
    //   that can be read);
    // - a unit word as a whole word after the first, set off by a blank,
    //   '_', '-', '.', '/', ',' or ':'  ("md_m", "DEPT.FT", "MD/ft",
    //   "MD, ft", "DEPTH:FT", "MD ft RKB", "MD mtrs"); the name is the words
    //   before it, less an "in" right before the unit ("Depth in metres").
    //   A word followed by '/' is no unit ("deg/100ft"), nor is an unknown
    //   word ("MD RKB");
    // - m or ft glued to a datum or to MD, in either form and as any word
    //   ("MD_ftKB", "ftMD", "mRKB", "(ftKB)"); a unit may end in a full stop
    //   ("(ft.)");
    // - a unit of the name's kind glued to the end of a name's word
    //   ("DEPTHFT", "DepthM", "Dipdeg", "Azi°", "Plunge°"), any length to a
    //   depth's and any angle to an angle's ("DEPTHFTUS", "DEPTHKM" and
    //   "Incrad" are Other); an angle's glued to a north ("°TN"). Other
    //   letters after a name are in doubt ("Depthmax").
    // A unit that is not one the column can be in (a depth in "deg", an
    // angle in "m", "km", "rad"), two different units, a unit with a scale
    // ("0.1 ft", "feet*10") or with a word beside it that is no qualifier
    // ("M D", "(ft xyz)") is Other, kept as written. US survey feet ("usft",
    // "ftUS", "(US ft)", "MD_US ft", "US survey feet", "sft") are Other too:
    // read as feet they would be short.
    explicit TImportHeading(const std::string& field);

    EColumn Column() const { return column_; }
    EUnit Unit() const { return unit_; }
    // The unit as written ("ft", "°"); "" when none.
    const std::string& UnitText() const { return unitText_; }
    const std::string& Field() const { return field_; }
    // Whether the field heads a dip, an angle from the horizontal ("DIP",
    // "Hole Dip", "Dip (deg)"); a magnetic dip is none, nor an offset dip.
    bool Dip() const { return dip_; }
    // The sign a dip's heading states in its brackets, and only there: a
    // sign (+, -, +ve, -ve, pos, neg, positive, negative) and the way it
    // counts (down, up), nothing else: "Dip (+ down)", "DIP (-ve down)",
    // "Dip (positive up)". Such brackets give no unit.
    EDipSign DipSign() const { return dipSign_; }
    // Whether the field heads a true vertical depth ("TVD (ft)", "Depth
    // (TVD)"), or says it holds measured depths ("Depth MD (ft)").
    bool Tvd() const { return tvd_; }
    bool Md() const { return md_ && !tvd_; }
    // A dotted abbreviation beside the name ("M.D." of "Depth M.D."): no
    // unit, though its letters may be one's; "" when there is none. In
    // brackets it is the kind of depth it spells ("Depth (M.D.)").
    const std::string& Unplaced() const { return unplaced_; }

    // Why a word of the field leaves what the column holds in doubt, where
    // its unit can still be read (a word that cannot be, beside a unit, a
    // scale or a second unit, makes the unit Other instead).
    enum class EDoubt {
        // A word that has no place in a heading this class reads ("Depth
        // (RKB) foo"), or letters after a name ("Depthmax").
        Unknown,
        // Magnetic north beside an azimuth, or the earth field's
        // inclination or dip ("Azimuth (Mag)", "Dip (mag)").
        Magnetic,
        // Grid north beside an azimuth ("Azimuth (Grid)", "Azi GN").
        Grid,
    };
    struct TDoubt {
        // As written, cut short (a field may be megabytes long).
        std::string word;
        EDoubt why = EDoubt::Unknown;
    };
    // The words in doubt, in the order written, the first MostDoubts of
    // them; none where every word has its place: the name, a qualifier, the
    // unit, a dip's sign.
    static constexpr std::size_t MostDoubts = 3;
    const std::vector<TDoubt>& Doubts() const { return doubts_; }
    // How many words are in doubt, those not kept too.
    std::size_t DoubtCount() const { return doubtCount_; }
    // Whether a qualifier makes the column the earth field's ("Dip (mag)",
    // "Inc (magnetic)") or its azimuths magnetic: no hole's inclination or dip.
    bool Magnetic() const { return magnetic_; }
    // Whether the field heads azimuths, also where words after the name
    // leave its column unread ("Azimuth Magnetic").
    bool Azimuths() const { return column_ == EColumn::Azimuth || azimuthNamed_; }
    // Whether the field heads plunges ("Plunge"): angles from the horizontal,
    // read as dips only where the heading states their sign ("Plunge (+ down)").
    bool Plunge() const { return plunge_; }
    // The north an azimuth's heading names ("Azimuth (True)", "True
    // Azimuth", "Azi (GN)", "Azimuth °TN", "Azimuth (Mag)"): None where it
    // names none, Mixed where it names more than one.
    enum class ENorth { None, True, Grid, Magnetic, Mixed };
    ENorth North() const { return north_; }

    // A unit written alone, as a line of units under a heading gives it
    // ("ft", "(m)", "[deg]", "°"): None when blank, Other when it is no unit
    // of a depth or an angle.
    static EUnit UnitOf(const std::string& text);
    // The text as this class reads it: a field that is no UTF-8 as
    // Windows-1252 ("INC (°)" of a spreadsheet's file).
    static std::string Readable(const std::string& field);

    // The column of each kind in a heading line: depth, inclination (else
    // the first dip), azimuth; -1 where none names it. Where several name a
    // kind, the first; of azimuths the first from true north or none named,
    // as the stations hold them (Rivals says the others).
    static std::vector<int> NamedColumns(const std::vector<TImportHeading>& heading);
    // The other columns that name the kind (0 depth, 1 inclination, 2
    // azimuth) as NamedColumns reads them, in column order.
    static std::vector<int> Rivals(const std::vector<TImportHeading>& heading, std::size_t kind, int picked);
    // Whether the heading names azimuths from another north than the true one.
    bool OtherNorth() const { return north_ != ENorth::None && north_ != ENorth::True; }

private:
    void AddDoubt(std::string_view word, EDoubt why);

    std::string field_;
    EColumn column_ = EColumn::None;
    EUnit unit_ = EUnit::None;
    std::string unitText_;
    std::string unplaced_;
    std::vector<TDoubt> doubts_;
    std::size_t doubtCount_ = 0;
    bool dip_ = false, tvd_ = false, md_ = false, magnetic_ = false, plunge_ = false, azimuthNamed_ = false;
    EDipSign dipSign_ = EDipSign::None;
    ENorth north_ = ENorth::None;
};
