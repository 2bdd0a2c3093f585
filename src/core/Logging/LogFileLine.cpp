/*
 * Builds log records and renders each as one line ended by CR LF. Normal, traffic and marker
 * records take their time when they are made, so a line shows when it was logged, however long it
 * waited before Format ran. The Line field also tells the kind of record: RawLine and TrafficLine
 * choose their own layouts in Format, and other values are printed as a source line number.
 */
#include "core/Logging/LogFileLine.h"

#include <ctime>

#include <fmt/format.h>

#include "platform/Clock.h"

namespace {

std::uint32_t TickMilliseconds() { return static_cast<std::uint32_t>(qvp::SteadyClock().TickMs() % 1000); }

// The cast matters for UTF-8: bytes from 0x80 up are negative where char is signed and would be
// trimmed as if they were controls. Text of blanks only gives an empty string.
std::string TrimControls(const std::string& s)
{
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

// A record is one line of the file, so that a search for it finds all of it:
// each line break inside the text, with the blanks and tabs around it,
// becomes " / ".
std::string JoinLines(const std::string& s)
{
    const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!isBreak(s[i])) {
            out += s[i];
            continue;
        }
        while (!out.empty() && isBlank(out.back())) out.pop_back();
        while (i + 1 < s.size() && (isBreak(s[i + 1]) || isBlank(s[i + 1]))) ++i;
        // A whole run of breaks and blanks gives one separator: "a \r\n\r\n\tb" becomes "a / b".
        out += " / ";
    }
    return out;
}

std::string Prefix(const TLogFileLine& l)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(l.Time);
    std::tm tm{};
    localtime_r(&t, &tm);
    return fmt::format("{:02d}/{:02d}/{:02d} {:02d}:{:02d}:{:02d}.{:03d}#", tm.tm_year % 100, tm.tm_mon + 1,
                       tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, l.Milliseconds % 1000);
}

void PadTo(std::string& s, std::size_t width)
{
    if (s.size() < width) s.append(width - s.size(), ' ');
}

}  // namespace

TLogFileLine TLogFileLine::Normal(std::string text, std::string source, std::uint16_t level, std::int32_t line)
{
    TLogFileLine r;
    r.Text = std::move(text);
    r.Source = std::move(source);
    r.Level = level;
    r.Line = line;
    r.Time = std::chrono::system_clock::now();
    r.Milliseconds = TickMilliseconds();
    return r;
}

TLogFileLine TLogFileLine::Traffic(std::string text, std::string method)
{
    TLogFileLine r = Normal(std::move(text), std::move(method), LogUntagged, TrafficLine);
    return r;
}

// Time stays at the epoch, since Format returns a raw line before it adds the time prefix.
TLogFileLine TLogFileLine::Raw(std::string text)
{
    TLogFileLine r;
    r.Text = std::move(text);
    r.Line = RawLine;
    r.Level = LogUntagged;
    return r;
}

TLogFileLine TLogFileLine::EmptyMarker()
{
    TLogFileLine r;
    r.Level = LogEmptyMarker;
    r.Time = std::chrono::system_clock::now();
    r.Milliseconds = TickMilliseconds();
    return r;
}

std::string TLogFileLine::LevelTag(std::uint16_t level)
{
    switch (level) {
    case LogError: return ":Erro:";
    case LogWarning: return ":Warn:";
    case LogInformation: return ":Info:";
    case LogVerbose: return ":Verb:";
    case LogDebug: return ":Debu:";
    case LogAll: return ":All!:";
    default: return ":";
    }
}

std::string TLogFileLine::SourceFileName(const std::string& source)
{
    const std::size_t slash = source.find_last_of("/\\");
    std::string name = slash == std::string::npos ? source : source.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

std::string TLogFileLine::Format() const
{
    // Trimming comes first, so breaks at either end vanish instead of turning into " / ".
    const std::string text = JoinLines(TrimControls(Text));
    if (Line == RawLine) return text + "\r\n";

    std::string out = Prefix(*this);
    if (Line == TrafficLine) {
        // The first character of Source is skipped and at most 28 are kept. The size test keeps
        // substr(1) from throwing on an empty Source. The prefix takes 22 columns, so 22 + 28 = 50
        // and padding to 52 leaves at least two blanks before the text.
        out += Source.size() > 1 ? Source.substr(1, 28) : std::string();
        PadTo(out, 52);
        out += text;
        return out + "\r\n";
    }
    out += Line >= 0 ? fmt::format("({:05d})", Line) : fmt::format("({})", Line);
    // The name column is 21 characters and two blanks wide, so a line number
    // of six digits pushes the tag one column to the right.
    std::string name = SourceFileName(Source).substr(0, 21);
    // With a five-digit line number the tag starts at column 22 + 7 + 23 = 52, where the text of a
    // traffic line starts too.
    PadTo(name, 23);
    out += name;
    out += LevelTag(Level);
    out += text;
    return out + "\r\n";
}
