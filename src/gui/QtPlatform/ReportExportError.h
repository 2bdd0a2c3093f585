#pragma once
// A report file that could not be written; the message names the file in
// the words the operator sees ("Unable to write to <file>.").
#include <stdexcept>
#include <string>
#include <string_view>

#include <QByteArray>

#include "platform/ReplaceFile.h"

class EReportExportError : public std::runtime_error {
public:
    explicit EReportExportError(const std::string& path) : std::runtime_error("Unable to write to " + path + ".") {}
};

// Writes the bytes beside the file and renames them over it; throws
// EReportExportError, leaving an earlier file as it was, on failure.
inline void WriteReportBytes(const std::string& path, const QByteArray& bytes)
{
    if (qvp::ReplaceFile(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))) !=
        qvp::EReplaceFile::Done)
        throw EReportExportError(path);
}
